#pragma once
// The browser gives a program no loop of its own: it calls the program back once per
// display frame, and the program must return to it in between.
#include <functional>

namespace Platform {

// What a display frame asks of the loop.
enum class TAfterFrame {
  Next,  // another frame
  Rest,  // nothing will change until an input, a wake or a timer: no frames until then
  End,   // the program has ended
};

// Calls frame once per display frame until it returns End. In the browser this returns
// at once and the page goes on calling (main's end is not the program's end there); on
// the desktop the frames run here, about 60 a second, and Rest is taken as Next. After a
// rest, woken runs before the next frame.
void RunDisplayFrames(std::function<TAfterFrame()> frame, std::function<void()> woken = {});

// Something other than an input changed what the next frame does (a request ended, the
// music moved on): frames run again if the page was resting. Safe from any thread.
void WakeDisplayFrames();

// Whether the program runs in the browser, whose page outlives main.
bool InBrowser();

}  // namespace Platform
