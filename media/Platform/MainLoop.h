#pragma once
// The browser gives a program no loop of its own: it calls the program back once per
// display frame, and the program must return to it in between.
#include <functional>

namespace Platform {

// Calls frame once per display frame until it returns false. In the browser this returns
// at once and the page goes on calling (main's end is not the program's end there); on
// the desktop the frames run here, about 60 a second.
void RunDisplayFrames(std::function<bool()> frame);

// Whether the program runs in the browser, whose page outlives main.
bool InBrowser();

}  // namespace Platform
