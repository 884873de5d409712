/*
 * Maps SDL scancodes to the program's virtual-key codes and builds a snapshot of which keys are
 * held. A scancode is looked up first in runs of consecutive codes, then in a table of single
 * keys; letter keys then follow the keyboard layout. ReadKeyboardState marks each held key with
 * 0x80 and also marks the side-free Shift, Control or Alt key. Under Emscripten, an event watch
 * records presses so that a key pressed and released between two reads still shows as held in the
 * next read.
 */
#include "media/Platform/Keyboard.h"

#include <SDL.h>

namespace Platform {

namespace {

// A run maps First..Last onto FirstKey onward; for example, SDL_SCANCODE_C, two after A, gives 'A'
// + 2, 'C'.
struct TScancodeRange {
  int First, Last;
  uint16_t FirstKey;
};

// Runs of scancodes whose codes are consecutive too.
constexpr TScancodeRange Ranges[] = {
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, 'A'},
    {SDL_SCANCODE_1, SDL_SCANCODE_9, '1'},
    {SDL_SCANCODE_F1, SDL_SCANCODE_F12, VK_F1},
    {SDL_SCANCODE_F13, SDL_SCANCODE_F24, VK_F1 + 12},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, VK_NUMPAD0 + 1},
};

struct TScancodeKey {
  int Scancode;
  uint16_t Key;
};

// Scancodes outside the runs, looked up one at a time. Some share a key: backslash and the non-US
// hash key, and both Return keys.
constexpr TScancodeKey Singles[] = {
    {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_NONUSHASH, 0xDC},
    {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT},
    {SDL_SCANCODE_LALT, VK_LMENU},
    {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT},
    {SDL_SCANCODE_RALT, VK_RMENU},
    {SDL_SCANCODE_RGUI, VK_RWIN},
};

#ifdef __EMSCRIPTEN__
// The page presses keys of its own (the on-screen controls) that may go down and up
// between two frames; the game reads the keyboard once a frame and would miss them, so a
// press counts as held until one read has seen it.
std::array<bool, SDL_NUM_SCANCODES> PressedSinceRead{};

int NotePress(void*, SDL_Event* e) {
  // Repeats are ignored, since only the first press of a key can be missed between reads.
  if (e->type == SDL_KEYDOWN && !e->key.repeat && unsigned(e->key.keysym.scancode) < PressedSinceRead.size())
    PressedSinceRead[e->key.keysym.scancode] = true;
  return 1;
}
#endif

}  // namespace

uint16_t ScancodeToVirtualKey(int scancode) {
  for (const auto& r : Ranges)
    if (scancode >= r.First && scancode <= r.Last) return uint16_t(r.FirstKey + (scancode - r.First));
  for (const auto& s : Singles)
    if (s.Scancode == scancode) return s.Key;
  // Returns 0 for a scancode in neither table; callers take 0 as no key.
  return 0;
}

// Returns 0 for anything that is not a left or right Shift, Control or Alt key.
uint16_t GenericModifierKey(uint16_t virtualKey) {
  switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return 0;
  }
}

uint16_t VirtualKeyOf(int scancode) {
  uint16_t key = ScancodeToVirtualKey(scancode);
  // A key in the letter positions takes the letter the current layout gives it. Where the layout
  // gives no letter for that position, the letter of the position itself is kept.
  if (key >= 'A' && key <= 'Z') {
    SDL_Keycode code = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
    if (code >= SDLK_a && code <= SDLK_z) return uint16_t('A' + (code - SDLK_a));
  }
  return key;
}

void ReadKeyboardState(TKeyboardState& keys) {
  // Cleared first so the result holds only keys seen now.
  keys.fill(0);
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state) return;
#ifdef __EMSCRIPTEN__
  // The watch is installed on the first read only, so presses made before that read are not
  // recorded.
  static const bool noting = (SDL_AddEventWatch(NotePress, nullptr), true);
  (void)noting;
  auto held = [&](int sc) { return state[sc] || (sc < int(PressedSinceRead.size()) && PressedSinceRead[sc]); };
#else
  auto held = [&](int sc) { return state[sc] != 0; };
#endif
  for (int sc = 0; sc < count; ++sc) {
    if (!held(sc)) continue;
    uint16_t key = VirtualKeyOf(sc);
    // Unknown keys and codes above 255 are skipped.
    if (key == 0 || key > 255) continue;
    keys[key] = 0x80;
    // For example, a held left Shift sets both VK_LSHIFT and VK_SHIFT.
    if (uint16_t generic = GenericModifierKey(key)) keys[generic] = 0x80;
  }
#ifdef __EMSCRIPTEN__
  // Cleared after every read, so a recorded press counts for exactly one read.
  PressedSinceRead.fill(false);
#endif
}

}  // namespace Platform
