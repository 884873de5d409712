#include "media/Platform/MainLoop.h"

#include <SDL.h>

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Platform {

#ifdef __EMSCRIPTEN__

namespace {

struct TLoop {
  std::function<TAfterFrame()> Frame;
  std::function<void()> Woken;
  bool Resting = false, WokenPending = false;
};

TLoop& Loop() {
  static TLoop loop;
  return loop;
}

// Every input the page can give the game wakes it: the program's own listeners see the
// event first (capture on the window), and the frame they ask for finds it queued.
EM_JS(void, SprayrushListenForWake, (), {
  const wake = () => _SprayrushWake();
  const options = {capture: true, passive: true};
  for (const type of ['keydown', 'keyup', 'input', 'mousedown', 'mouseup', 'mousemove', 'mouseover', 'mouseout',
                      'wheel', 'touchstart', 'touchmove', 'touchend', 'touchcancel', 'pointerdown', 'pointerup',
                      'pointermove', 'focus', 'blur', 'resize', 'gamepadconnected', 'gamepaddisconnected'])
    window.addEventListener(type, wake, options);
  for (const type of ['visibilitychange', 'fullscreenchange', 'webkitfullscreenchange'])
    document.addEventListener(type, wake, options);
});

// A controller gives no events: while one is there, its state is compared now and then.
EM_JS(void, SprayrushWatchControllers, (int on), {
  clearInterval(Module.sprayrushControllerWatch || 0);
  Module.sprayrushControllerWatch = 0;
  if (!on || !navigator.getGamepads) return;
  const state = () => Array.from(navigator.getGamepads())
                          .filter((pad) => pad)
                          .map((pad) => pad.index + ':' + pad.buttons.map((b) => b.value).join() + '/' + pad.axes.join())
                          .join(';');
  const atRest = state();
  if (atRest) Module.sprayrushControllerWatch = setInterval(() => state() !== atRest && _SprayrushWake(), 50);
});

void RunFrame() {
  TLoop& loop = Loop();
  if (std::exchange(loop.WokenPending, false) && loop.Woken) loop.Woken();
  switch (loop.Frame()) {
    case TAfterFrame::Next:
      return;
    case TAfterFrame::Rest:
      loop.Resting = true;
      SprayrushWatchControllers(1);
      emscripten_pause_main_loop();
      return;
    case TAfterFrame::End:
      emscripten_cancel_main_loop();
      loop.Frame = nullptr;
      return;
  }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void SprayrushWake() { WakeDisplayFrames(); }

void RunDisplayFrames(std::function<TAfterFrame()> frame, std::function<void()> woken) {
  Loop().Frame = std::move(frame);
  Loop().Woken = std::move(woken);
  SprayrushListenForWake();
  // The page's animation frames; returning keeps this program's objects alive, since
  // they do not live on the stack that unwinds.
  emscripten_set_main_loop(RunFrame, 0, 0);
}

void WakeDisplayFrames() {
  TLoop& loop = Loop();
  if (!loop.Resting || !loop.Frame) return;
  loop.Resting = false;
  loop.WokenPending = true;
  SprayrushWatchControllers(0);
  emscripten_resume_main_loop();
}

bool InBrowser() { return true; }

#else

void RunDisplayFrames(std::function<TAfterFrame()> frame, std::function<void()> /*woken*/) {
  constexpr Uint64 FrameMs = 16;
  Uint64 next = SDL_GetTicks64();
  while (frame() != TAfterFrame::End) {
    next += FrameMs;
    const Uint64 now = SDL_GetTicks64();
    if (next > now)
      SDL_Delay(Uint32(next - now));
    else
      next = now;
  }
}

void WakeDisplayFrames() {}

bool InBrowser() { return false; }

#endif

}  // namespace Platform
