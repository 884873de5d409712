#include "media/Platform/MainLoop.h"

#include <SDL.h>

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Platform {

#ifdef __EMSCRIPTEN__

namespace {

std::function<bool()>& Frame() {
  static std::function<bool()> frame;
  return frame;
}

void RunFrame() {
  if (!Frame()()) {
    emscripten_cancel_main_loop();
    Frame() = nullptr;
  }
}

}  // namespace

void RunDisplayFrames(std::function<bool()> frame) {
  Frame() = std::move(frame);
  // The page's animation frames; returning keeps this program's objects alive, since
  // they do not live on the stack that unwinds.
  emscripten_set_main_loop(RunFrame, 0, 0);
}

bool InBrowser() { return true; }

#else

void RunDisplayFrames(std::function<bool()> frame) {
  constexpr Uint64 FrameMs = 16;
  Uint64 next = SDL_GetTicks64();
  while (frame()) {
    next += FrameMs;
    const Uint64 now = SDL_GetTicks64();
    if (next > now)
      SDL_Delay(Uint32(next - now));
    else
      next = now;
  }
}

bool InBrowser() { return false; }

#endif

}  // namespace Platform
