// Window events the input states do not cover: the mouse points at buttons and clicks,
// typed characters edit the name and the free text, Ctrl fires, Alt+Enter switches the
// display mode.
#include "app/MForm.h"
#include "app/TextEntry.h"
#include "game/online/NameBytes.h"
#include "game/menus/MenuButton.h"
#include "game/race/Dialogs.h"
#include "media/DXInput/DXInput.h"
#include "media/Platform/GameController.h"
#include "media/Platform/Keyboard.h"

namespace {

bool PointOnButton(const TMenuButton* b, int32_t x, int32_t y) {
  // Both edges count, so a pointer on the right or bottom edge still hits.
  return b && b->X <= x && x <= b->X + b->Width && b->Y <= y && y <= b->Y + b->Height;
}

}  // namespace

void TMForm::MDXDrawMouseMove(uint8_t /*shift*/, int x, int y) {
  MouseX = x;
  MouseY = y;
  if (ActiveDialog != DialogCode::None) {
    // Inside a dialog, leaving its buttons leaves none hot.
    HotButton = 0;
    for (int32_t a = Menu.FirstButton; a >= 1 && a <= Menu.LastButton && a <= 12; ++a)
      if (PointOnButton(Menu.Buttons[a], MouseX, MouseY)) {
        HotButton = a;
        return;
      }
    return;
  }
  // On the menus the last button touched stays hot when the pointer leaves it.
  for (int32_t a = 1; a <= Menu.ButtonCount && a <= 12; ++a)
    if (PointOnButton(Menu.Buttons[a], MouseX, MouseY)) {
      HotButton = a;
      return;
    }
  // The language switch is there only while the main menu is.
  if (CurrentScreen == ScreenCode::MainMenu && PointOnButton(Menu.Buttons[LanguageSwitchSlot], MouseX, MouseY))
    HotButton = LanguageSwitchSlot;
}

void TMForm::FormKeyDown(uint16_t& key, uint8_t shift) {
  if (key == Platform::VK_CONTROL) CtrlHeld = true;
  if (key == Platform::VK_RETURN) {
    // Held a little long, the key repeats: the display would switch back and forth.
    if ((shift & Platform::ssAlt) && !EnterHeld) ToggleFullScreen();
    EnterHeld = true;
  }
}

void TMForm::FormKeyUp(uint16_t& key, uint8_t /*shift*/) {
  if (key == Platform::VK_CONTROL) CtrlHeld = false;
  if (key == Platform::VK_RETURN) EnterHeld = false;
}

const std::string* TMForm::TextTyped() const {
  if (CurrentScreen == ScreenCode::Race && ActiveDialog == DialogCode::NewRecord) return &Race.PlayerName;
  if (CurrentScreen == ScreenCode::Options && OptionsScreen.EditingAddInfo) return &Options.AddInfo;
  return nullptr;
}

void TMForm::FormKeyPress(uint8_t& key) {
  constexpr uint8_t Enter = 13, Escape = 27, Backspace = 8;
  const bool typing = TextTyped() != nullptr;
  if (!typing && key != Enter && key != Escape && key != Backspace) return;

  if (CurrentScreen == ScreenCode::Race) {
    if (key == Enter) MDXDrawClick();
    if (ActiveDialog == DialogCode::NewRecord) {
      if (key == Backspace) Race.PlayerName = DropLast(Race.PlayerName);
      if (Race.PlayerName.size() < 12 && NameByteTaken(key))
        Race.PlayerName = AppendLimited(Race.PlayerName, char(key), 10);
    }
    return;
  }
  if (CurrentScreen == ScreenCode::Options) {
    if (key == Enter) MDXDrawClick();
    if (key == Escape) {
      HotButton = 2;
      MDXDrawClick();
      return;
    }
    if (HotButton == 10 && OptionsScreen.EditingAddInfo) {
      if (key == Backspace)
        Options.AddInfo = DropLast(Options.AddInfo);
      else if (key >= '0' || key == ' ')
        Options.AddInfo = AppendLimited(Options.AddInfo, char(key), 10);
    }
    return;
  }
  if (key == Escape) {
    switch (CurrentScreen) {
      case 3: HotButton = 3; break;
      case 4: HotButton = 4; break;
      case 8: HotButton = 1; break;
      default: break;
    }
  }
  if (!(CurrentScreen == ScreenCode::MainMenu && key == Escape)) ButtonClick(true);
}

void TMForm::RouteControllerButtons() {
  const uint32_t buttons = MDXInput->Joystick.Buttons;
  const uint32_t pressed = buttons & ~ControllerButtonsBefore;
  ControllerButtonsBefore = buttons;
  // On the questions A and B already answer Yes and No through the input states.
  if (AsksYesNo(ActiveDialog)) return;
  const bool racing = CurrentScreen == ScreenCode::Race;
  if ((pressed & (1u << Platform::cbA)) && (!racing || ActiveDialog == DialogCode::NewRecord)) {
    uint8_t enter = 13;
    FormKeyPress(enter);
  }
  if ((pressed & (1u << Platform::cbB)) && !racing) {
    uint8_t escape = 27;
    FormKeyPress(escape);
  }
}
