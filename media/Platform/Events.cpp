/*
 * Turns SDL events into the program's own events and serves them one at a time from the Pending
 * deque. Translate may yield no event or several for one SDL event: a key press plus its control
 * character, one Char per converted text byte, or a move plus a press for a finger. Poll and Wait
 * draw from Pending first and fetch system events only when it is empty, so the order is kept.
 * Post pushes SDL events that come back through Translate like system ones. Touch is reduced to a
 * single pointing finger, tracked in file-level state between events.
 */
#include "media/Platform/Events.h"

#include <SDL.h>

#include <string>

#include "media/Platform/Keyboard.h"
#include "media/Platform/Text.h"

namespace Platform {

namespace {

uint8_t ShiftOf(uint16_t mod) {
  uint8_t shift = 0;
  if (mod & KMOD_SHIFT) shift |= ssShift;
  if (mod & KMOD_ALT) shift |= ssAlt;
  if (mod & KMOD_CTRL) shift |= ssCtrl;
  return shift;
}

// Reads the current modifier and button state rather than the event's, so a button event's Shift
// shows the buttons as they are at translation time.
uint8_t MouseShift() {
  uint8_t shift = ShiftOf(uint16_t(SDL_GetModState()));
  Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  if (buttons & SDL_BUTTON_LMASK) shift |= ssLeft;
  if (buttons & SDL_BUTTON_RMASK) shift |= ssRight;
  if (buttons & SDL_BUTTON_MMASK) shift |= ssMiddle;
  return shift;
}

uint8_t ButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return mbLeft;
    case SDL_BUTTON_MIDDLE: return mbMiddle;
    case SDL_BUTTON_RIGHT: return mbRight;
    default: return 0;
  }
}

// Keys that also type a control character, as the system's character messages do.
uint8_t ControlCharOf(uint16_t key, uint8_t shift) {
  // With Alt held, no control character is produced.
  if (shift & ssAlt) return 0;
  switch (key) {
    // Ctrl+Return types a line feed (10) instead of a carriage return (13).
    case VK_RETURN: return (shift & ssCtrl) ? 10 : 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    // Ctrl+Tab returns 0, which means no Char event is queued.
    case VK_TAB: return (shift & ssCtrl) ? 0 : 9;
    default: return 0;
  }
}

// A finger's normalised position in surface pixels: SDL gives it over the renderer's
// logical picture where there is one, else over the window.
void PlaceFinger(const SDL_TouchFingerEvent& f, TEvent& ev) {
  int w = 0, h = 0;
  SDL_Window* window = SDL_GetWindowFromID(f.windowID);
  if (SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr) SDL_RenderGetLogicalSize(renderer, &w, &h);
  // Falls back to the window size when there is no renderer or no logical size. For example, x 0.5
  // over a 640-wide picture gives X 320.
  if ((w <= 0 || h <= 0) && window) SDL_GetWindowSize(window, &w, &h);
  ev.WindowId = f.windowID;
  ev.X = int(f.x * float(w));
  ev.Y = int(f.y * float(h));
}

// The one finger that points as the mouse does; others, a second thumb on the page's
// controls or beside it, click nothing.
struct TPointingFinger {
  bool Down = false;
  SDL_TouchID Touch = 0;
  SDL_FingerID Finger = 0;
  // Requires Down, so events from a finger lifted earlier with the same IDs are ignored.
  bool Is(const SDL_TouchFingerEvent& f) const { return Down && f.touchId == Touch && f.fingerId == Finger; }
};
TPointingFinger Pointing;

}  // namespace

bool TEventQueue::TakePending(TEvent& event) {
  if (Pending.empty()) return false;
  event = Pending.front();
  Pending.pop_front();
  return true;
}

// Translates one system event into zero or more of ours, queued in Pending.
static void Translate(const SDL_Event& e, std::deque<TEvent>& out) {
  TEvent ev;
  switch (e.type) {
    case SDL_QUIT:
      ev.Kind = TEventKind::Quit;
      out.push_back(ev);
      break;
    case SDL_WINDOWEVENT:
      ev.WindowId = e.window.windowID;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: ev.Kind = TEventKind::CloseRequest; break;
        case SDL_WINDOWEVENT_MINIMIZED: ev.Kind = TEventKind::Minimized; break;
        case SDL_WINDOWEVENT_RESTORED: ev.Kind = TEventKind::Restored; break;
#ifdef __EMSCRIPTEN__
        // The page's tab hidden and shown again, as a window minimised and restored.
        case SDL_WINDOWEVENT_HIDDEN: ev.Kind = TEventKind::Minimized; break;
        case SDL_WINDOWEVENT_SHOWN: ev.Kind = TEventKind::Restored; break;
#else
        case SDL_WINDOWEVENT_SHOWN:
#endif
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: ev.Kind = TEventKind::Exposed; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: ev.Kind = TEventKind::Activated; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: ev.Kind = TEventKind::Deactivated; break;
        // Window events not listed here produce no event at all.
        default: return;
      }
      out.push_back(ev);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      ev.WindowId = e.key.windowID;
      ev.Key = VirtualKeyOf(e.key.keysym.scancode);
      // Key messages name a modifier without its side, as the system's own do.
      if (uint16_t generic = GenericModifierKey(ev.Key)) ev.Key = generic;
      ev.Shift = ShiftOf(e.key.keysym.mod);
      ev.Repeat = e.key.repeat != 0;
      ev.Kind = e.type == SDL_KEYDOWN ? TEventKind::KeyDown : TEventKind::KeyUp;
      // An unknown scancode (key 0) drops both the key event and any control character.
      if (ev.Key == 0) return;
      out.push_back(ev);
      // The Char follows its KeyDown, as a character message follows its key message.
      if (e.type == SDL_KEYDOWN) {
        if (uint8_t ch = ControlCharOf(ev.Key, ev.Shift)) {
          TEvent c = ev;
          c.Kind = TEventKind::Char;
          c.Char = ch;
          out.push_back(c);
        }
      }
      break;
    }
    case SDL_TEXTINPUT: {
      // Each byte of the converted text becomes its own Char event.
      for (char ch : Utf8ToCp1251(e.text.text)) {
        TEvent c;
        c.Kind = TEventKind::Char;
        c.WindowId = e.text.windowID;
        c.Char = uint8_t(ch);
        out.push_back(c);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      // SDL's mouse events synthesised from touch are dropped; the finger cases below produce
      // their own, so a tap is not seen twice.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      ev.Kind = TEventKind::MouseMove;
      ev.WindowId = e.motion.windowID;
      ev.X = e.motion.x;
      ev.Y = e.motion.y;
      ev.Shift = MouseShift();
      out.push_back(ev);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      ev.Kind = e.type == SDL_MOUSEBUTTONDOWN ? TEventKind::MouseDown : TEventKind::MouseUp;
      ev.WindowId = e.button.windowID;
      ev.X = e.button.x;
      ev.Y = e.button.y;
      ev.Button = ButtonOf(e.button.button);
      ev.Clicks = e.button.clicks;
      ev.Shift = MouseShift();
      // Only the left, middle and right buttons are passed on.
      if (ev.Button == 0) return;
      out.push_back(ev);
      break;
    // A finger is the left button: it moves the pointer to where it lands, presses, follows
    // and lets go, so a tap is a click.
    case SDL_FINGERDOWN:
      // While one finger points, a second finger that lands is ignored completely.
      if (Pointing.Down) return;
      Pointing = {true, e.tfinger.touchId, e.tfinger.fingerId};
      PlaceFinger(e.tfinger, ev);
      ev.Shift = ShiftOf(uint16_t(SDL_GetModState()));
      ev.Kind = TEventKind::MouseMove;
      out.push_back(ev);
      ev.Kind = TEventKind::MouseDown;
      ev.Shift |= ssLeft;
      ev.Button = mbLeft;
      ev.Clicks = 1;
      out.push_back(ev);
      break;
    case SDL_FINGERMOTION:
      if (!Pointing.Is(e.tfinger)) return;
      PlaceFinger(e.tfinger, ev);
      ev.Shift = ShiftOf(uint16_t(SDL_GetModState())) | ssLeft;
      ev.Kind = TEventKind::MouseMove;
      out.push_back(ev);
      break;
    case SDL_FINGERUP:
      if (!Pointing.Is(e.tfinger)) return;
      // Cleared before the release is queued, so the next finger to land becomes the pointing one.
      Pointing.Down = false;
      PlaceFinger(e.tfinger, ev);
      ev.Shift = ShiftOf(uint16_t(SDL_GetModState()));
      ev.Kind = TEventKind::MouseUp;
      ev.Button = mbLeft;
      ev.Clicks = 1;
      out.push_back(ev);
      break;
    default:
      break;
  }
}

// Keeps pulling system events until one translates to something, since many produce nothing.
bool TEventQueue::Poll(TEvent& event) {
  if (TakePending(event)) return true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    Translate(e, Pending);
    if (TakePending(event)) return true;
  }
  return false;
}

// Returns false either when the wait timed out or when the one event it waited for translated to
// nothing, so callers must not read false as the timeout having passed.
bool TEventQueue::Wait(TEvent& event, int timeoutMs) {
  if (Poll(event)) return true;
  SDL_Event e;
  int got = timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs);
  if (!got) return false;
  Translate(e, Pending);
  return TakePending(event);
}

// Only Quit and the window kinds below can be posted; any other kind is dropped silently.
void TEventQueue::Post(TEventKind kind, uint32_t windowId) {
  SDL_Event e{};
  if (kind == TEventKind::Quit) {
    e.type = SDL_QUIT;
  } else {
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    switch (kind) {
      case TEventKind::CloseRequest: e.window.event = SDL_WINDOWEVENT_CLOSE; break;
      case TEventKind::Minimized: e.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
      case TEventKind::Restored: e.window.event = SDL_WINDOWEVENT_RESTORED; break;
      case TEventKind::Exposed: e.window.event = SDL_WINDOWEVENT_EXPOSED; break;
      case TEventKind::Activated: e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
      case TEventKind::Deactivated: e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
      default: return;
    }
  }
  SDL_PushEvent(&e);
}

}  // namespace Platform
