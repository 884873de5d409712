// Boat choice, help pages and high scores: a panel and a few buttons over the main menu,
// whose own button for the screen stays lit.
#include <string>

#include "app/MForm.h"
#include "game/menus/Menu.h"
#include "game/menus/MenuButton.h"
#include "game/menus/Screens.h"
#include "game/race/Text.h"
#include "game/track/CaptionSprite.h"
#include "media/DXClass/DXTimer.h"
#include "media/DXDraws/PictureCollection.h"

namespace {

// One button of a screen: the two picture names and the pattern numbers passed to TMenuButton, and
// its position.
struct TScreenButton {
  const char* Active;
  const char* Inactive;
  int32_t ActivePattern, InactivePattern, X, Y;
};

// What OpenScreen sets for a screen. Buttons must hold LastButton minus FirstButton plus one
// entries.
struct TScreenLayout {
  int32_t Screen;
  int32_t ButtonCount, FirstButton, LastButton, HotButton;
  const TScreenButton* Buttons;  // slots FirstButton..LastButton
};

// Three boats in a row at y 192, which is why BoatScreenFrame navigates horizontally.
constexpr TScreenButton BoatButtons[] = {
    {"MenuBoat1_A", "MenuBoat1_I", 0, 0, 28, 192},
    {"MenuBoat2_A", "MenuBoat2_I", 0, 0, 195, 192},
    {"MenuBoat3_A", "MenuBoat3_I", 0, 0, 370, 192},
};
constexpr TScreenButton HelpButtons[] = {
    {"Previous", "Previous", 1, 0, 70, 511},
    {"Next", "Next", 1, 0, 336, 511},
};
// One button above the other, which is why HighScoreScreenFrame navigates vertically.
constexpr TScreenButton HighScoreButtons[] = {
    {"ClearHS", "ClearHS", 1, 0, 245, 488},
    {"ViewHS", "ViewHS", 1, 0, 148, 530},
};
// Boat choice uses slots 7 to 9 with slot 7 hot. Help and high scores use slots 7 and 8 with slot
// 8 (Next, ViewHS) hot.
constexpr TScreenLayout BoatLayout{ScreenCode::BoatChoice, 9, 7, 9, 7, BoatButtons};
constexpr TScreenLayout HelpLayout{ScreenCode::Help, 8, 7, 8, 8, HelpButtons};
constexpr TScreenLayout HighScoreLayout{ScreenCode::HighScores, 8, 7, 8, 8, HighScoreButtons};

// Indexed directly by HelpPage, which runs from 1 to 3.
constexpr const char* HelpPages[] = {"", "Help1", "Help2", "Help3"};

// Opens a screen: its codes and ranges, then its panel and buttons.
TCaptionSprite* OpenScreen(TMForm& form, const TScreenLayout& layout, const char* panel) {
  TMenuState& m = form.Menu;
  form.CurrentScreen = layout.Screen;
  m.MuteNextHoverSound = false;
  m.ButtonCount = layout.ButtonCount;
  m.FirstButton = layout.FirstButton;
  m.LastButton = layout.LastButton;
  form.HotButton = layout.HotButton;
  m.MenuCaption->Visible = false;
  HideLanguageSwitch(form);
  form.MDXTimer->SetEnabled(true);
  auto* caption = new TCaptionSprite(form, panel);
  caption->X = 12;
  caption->Y = 106;
  caption->SetZ(2);
  // Each slot maps to its entry by offset: for help, slot 8 takes HelpButtons[1], Next.
  for (int32_t slot = layout.FirstButton; slot <= layout.LastButton; ++slot) {
    const TScreenButton& b = layout.Buttons[slot - layout.FirstButton];
    m.Buttons[slot] = new TMenuButton(form, b.Active, b.Inactive, b.ActivePattern,
                                      b.InactivePattern, b.X, b.Y);
  }
  return caption;
}

// Frees the panel through the reference the screen keeps, frees the button slots and stops the
// timer that OpenScreen started.
void CloseScreen(TMForm& form, TCaptionSprite*& caption, const TScreenLayout& layout) {
  FreeSprite(caption);
  FreeButtonSlots(form, layout.FirstButton, layout.LastButton);
  form.MDXTimer->SetEnabled(false);
}

// Pointing at another main-menu button leaves the screen at once.
void LeaveForMainMenu(TMForm& form, int32_t ownSlot, void (*close)(TMForm&)) {
  const int32_t hot = form.HotButton;
  // Stays put on no hot button, on the screen's own main-menu slot, or on its own slots 7 to
  // LastButton. For example, on help, slot 1 closes the screen and opens the main menu, but slot 8
  // does not.
  if (hot == 0 || hot == ownSlot || (hot >= 7 && hot <= form.Menu.LastButton)) return;
  close(form);
  ShowMainMenu(form, false, 0);
}

}  // namespace

void ShowBoatScreen(TMForm& form) {
  form.Menu.BoatScreenCaption = OpenScreen(form, BoatLayout, "StartGameB");
}

void BoatScreenFrame(TMForm& form, int32_t lagCount) {
  NavigateHorizontal(form, true);
  UpdateButtonHighlight(form);
  // Main-menu slot 1, this screen's own, stays lit.
  form.Menu.Buttons[1]->SetActive();
  LeaveForMainMenu(form, 1, CloseBoatScreen);
  RenderFrame(form, lagCount, true);
  PresentFrame(form);
}

void CloseBoatScreen(TMForm& form) { CloseScreen(form, form.Menu.BoatScreenCaption, BoatLayout); }

void ShowHelpScreen(TMForm& form) {
  form.Menu.HelpPage = 1;
  form.Menu.HelpCaption = OpenScreen(form, HelpLayout, HelpPages[1]);
}

void HelpScreenFrame(TMForm& form, int32_t lagCount) {
  UpdateButtonHighlight(form);
  NavigateHorizontal(form, false);
  // A step past the end of the row turns the page, as a click on that button would.
  if (form.Menu.NavHitEdge) {
    form.MDXDrawClick();
    form.Menu.NavHitEdge = false;
  }
  form.Menu.Buttons[4]->SetActive();
  LeaveForMainMenu(form, 4, CloseHelpScreen);
  RenderFrame(form, lagCount, true);
  PresentFrame(form);
}

void CloseHelpScreen(TMForm& form) { CloseScreen(form, form.Menu.HelpCaption, HelpLayout); }

// Button 7 (Previous) steps back, wrapping from 1 to 3; any other button steps on, wrapping from 3
// to 1. Only the image pointer changes, so the panel sprite keeps its position.
void TurnHelpPage(TMForm& form, int32_t button) {
  int32_t& page = form.Menu.HelpPage;
  if (button == 7)
    page = page == 1 ? 3 : page - 1;
  else
    page = page == 3 ? 1 : page + 1;
  // The panel keeps the size of the first page.
  form.Menu.HelpCaption->Image = &form.MDXImageList->Items.Find(HelpPages[page]);
}

void ShowHighScoreScreen(TMForm& form) {
  form.Menu.HighScoreCaption = OpenScreen(form, HighScoreLayout, "HSB");
}

void HighScoreScreenFrame(TMForm& form, int32_t lagCount) {
  UpdateButtonHighlight(form);
  NavigateVertical(form, true);
  form.Menu.Buttons[3]->SetActive();
  LeaveForMainMenu(form, 3, CloseHighScoreScreen);
  RenderFrame(form, lagCount, true);
  // Drawn after RenderFrame, so the table lands on top of the panel.
  DrawHighScores(form);
  PresentFrame(form);
}

void CloseHighScoreScreen(TMForm& form) {
  CloseScreen(form, form.Menu.HighScoreCaption, HighScoreLayout);
}

void DrawHighScores(TMForm& form) {
  SetFont(form, 1);
  // Ten rows 32 apart starting at y 152, so row 1 is at 152 and row 10 at 440. Rank, name and
  // points sit in columns at x 62, 214 and 435.
  for (int32_t r = 1; r <= 10; ++r) {
    const THighScore& entry = form.HighScoreTable.HighScores[r];
    const int32_t y = 152 + 32 * (r - 1);
    DrawString(form, std::to_string(r), 62, y, true);
    DrawString(form, entry.Name, 214, y, true);
    DrawString(form, std::to_string(entry.Points), 435, y, true);
  }
}
