// The overlays: a window picture with Russian text, sometimes two buttons or a timer,
// drawn over the screen while the screen underneath stands still.
#include "game/race/Dialogs.h"

#include <string>

#include "app/MForm.h"
#include "game/language/Language.h"
#include "game/menus/Menu.h"
#include "game/menus/MenuButton.h"
#include "game/race/Hud.h"
#include "game/race/MyCarSprite.h"
#include "game/race/Race.h"
#include "game/race/SendQuestion.h"
#include "game/race/Text.h"
#include "game/track/CaptionSprite.h"
#include "game/track/Explosion.h"
#include "game/track/WallSprite.h"
#include "media/DXClass/DXTimer.h"
#include "media/DXDraws/DXDraw.h"

namespace {

// Every overlay is drawn in the window picture but the announcements, which are text alone.
bool HasWindow(uint8_t k) {
  using namespace DialogCode;
  // Any code not named here, the four Yes/No questions, NewRecord and Sending among them, gets the
  // window. OpenDialog creates the window on this test and DropDialog frees it on the same test,
  // so the two stay paired.
  return k != None && k != Level && k != Pause && k != TimeOver && k != GameOver;
}

// Places No 107 pixels right of Yes on the same row, so the LeaveRace pair at x 307 puts No at
// 414. Both sit at depth 6, above the window at 5, in slots firstSlot and firstSlot + 1.
void CreateButtons(TMForm& form, int32_t firstSlot, int32_t x, int32_t y) {
  auto* yes = new TMenuButton(form, "YesButton", "YesButton", 0, 1, x, y);
  auto* no = new TMenuButton(form, "NoButton", "NoButton", 0, 1, x + 107, y);
  yes->SetZ(6);
  no->SetZ(6);
  form.Menu.Buttons[firstSlot] = yes;
  form.Menu.Buttons[firstSlot + 1] = no;
}

// A race question uses slots 1 and 2, free while the race runs.
void OpenRaceQuestion(TMForm& form, int32_t hot, int32_t x, int32_t y) {
  // The engine sound is silenced while the question is up. CloseDialog starts it again when the
  // question closes on the race screen.
  form.StopSound("Engine");
  form.ShowSystemCursor();
  // The navigable range is limited to slots 1 and 2, so arrow keys move only between the two
  // answers. The hot slot is the answer preselected when the question opens.
  form.Menu.ButtonCount = 2;
  form.HotButton = hot;
  form.Menu.FirstButton = 1;
  form.Menu.LastButton = 2;
  CreateButtons(form, 1, x, y);
}

// A question over any screen keeps the screen's own button ranges to give them back.
void SaveMenuRanges(TMForm& form) {
  // Must run before OpenDialog overwrites the ranges. DropDialog calls RestoreMenuRanges to hand
  // them back after freeing the buttons in slots 11 and 12.
  TDialogState& d = form.Dialog;
  d.SavedFirstButton = form.Menu.FirstButton;
  d.SavedLastButton = form.Menu.LastButton;
  d.SavedHotButton = form.HotButton;
  d.SavedButtonCount = form.Menu.ButtonCount;
}

void RestoreMenuRanges(TMForm& form) {
  const TDialogState& d = form.Dialog;
  form.Menu.FirstButton = d.SavedFirstButton;
  form.Menu.LastButton = d.SavedLastButton;
  form.HotButton = d.SavedHotButton;
  form.Menu.ButtonCount = d.SavedButtonCount;
}

// Sets the font once, then draws each (y, text) pair at x 400.
void DrawTexts(TMForm& form, int font, std::initializer_list<std::pair<int32_t, std::string>> lines) {
  SetFont(form, font);
  for (const auto& [y, text] : lines) DrawString(form, text, 400, y, true);
}

// A Yes or No key is turned into the matching hot slot, then passed to the same click handler a
// mouse click uses. If both keys are down, Yes wins.
void ClickOnYesNo(TMForm& form, int32_t yes, int32_t no) {
  if (form.YesPressed) {
    form.HotButton = yes;
    form.MDXDrawClick();
  } else if (form.NoPressed) {
    form.HotButton = no;
    form.MDXDrawClick();
  }
}

// Under the time-over and game-over announcements the explosions play out over the
// frozen course.
void PlayOutExplosions(TMForm& form, int32_t lagCount) {
  // There may be no player explosion. Advancing it lets a blast that started just before the
  // announcement finish while the course stays still.
  if (form.Race.PlayerExplosion) form.Race.PlayerExplosion->Advance(lagCount);
  TTrackState& track = form.Track;
  // Only slots 1 to 30 that are in use and already dying move on. Every other object stays frozen,
  // and CullTrackObjects then removes what has finished.
  for (int32_t i = 1; i <= 30; ++i)
    if (track.TrackObjectUsed[i] == 1 && track.TrackObjects[i]->Dying)
      track.TrackObjects[i]->Advance(lagCount);
  CullTrackObjects(form);
}

// A timed announcement: true once its time is up.
bool TimeUp(TMForm& form) {
  // Counts down by one frame step per call and reports true only on the call after the timer
  // reaches zero or below. With a 20 ms step, the 2000 ms level banner gives 100 false results,
  // and the 101st call returns true.
  if (form.Dialog.DialogTimer > 0) {
    form.Dialog.DialogTimer -= form.FrameStepMs;
    return false;
  }
  return true;
}

}  // namespace

void OpenDialog(TMForm& form, uint8_t k) {
  TDialogState& d = form.Dialog;
  // Any overlay opening silences the gun.
  form.StopSound("Shot");
  // This is a full CloseDialog with its after-effects. Opening over GameOver would therefore go on
  // to the name entry or the menu, and on the race screen the engine sound restarts first.
  if (form.ActiveDialog != DialogCode::None) CloseDialog(form);
  form.ActiveDialog = k;
  if (HasWindow(k)) {
    // The window sits at 210,200, at depth 5, below the buttons at 6 and the name cursor at 7.
    d.Window = new TCaptionSprite(form, "Window");
    d.Window->X = 210;
    d.Window->Y = 200;
    d.Window->SetZ(5);
  }
  switch (k) {
    case DialogCode::Level:
      // The timed kinds are Level at 2000 ms, TimeOver at 3000 ms and GameOver at 2000 ms.
      // DrawDialogOverlay runs the countdown through TimeUp.
      d.DialogTimer = 2000;
      break;
    case DialogCode::Pause:
      form.StopSound("Engine");
      break;
    case DialogCode::TimeOver:
      form.PlaySound("TimeOver");
      d.DialogTimer = 3000;
      break;
    case DialogCode::LeaveRace:
      // Preselects slot 2, the No button, so the default answer keeps the race going.
      OpenRaceQuestion(form, 2, 307, 340);
      break;
    case DialogCode::NewRecord:
      form.StopSound("Engine");
      // The cursor starts hidden with its blink timer at 0. The first overlay frame therefore
      // drives the timer below zero and shows the cursor at once.
      d.TextCursor = new TCaptionSprite(form, "Cursor");
      d.TextCursor->X = 217;
      d.TextCursor->Y = 363;
      d.TextCursor->SetZ(7);
      d.TextCursor->Visible = false;
      d.CursorBlinkTimer = 0;
      break;
    case DialogCode::SendResult:
      // Preselects slot 1, the Yes button.
      OpenRaceQuestion(form, 1, 315, 344);
      break;
    case DialogCode::GameOver:
      form.StopSound("Engine");
      form.PlaySound("GameOver");
      d.DialogTimer = 2000;
      break;
    // These questions use slots 11 and 12 and keep the screen's own ranges, so they can also open
    // on the race screen. CloseDialog hides the cursor again when Quit closes there.
    case DialogCode::Quit:
    case DialogCode::ClearRecords:
      form.ShowSystemCursor();
      SaveMenuRanges(form);
      form.Menu.ButtonCount = 2;
      form.HotButton = 12;
      form.Menu.FirstButton = 11;
      form.Menu.LastButton = 12;
      CreateButtons(form, 11, 315, 344);
      break;
    // Sending, and any other kind not listed, gets only the window if HasWindow allows it.
    default:
      break;
  }
}

bool AsksYesNo(uint8_t k) {
  using namespace DialogCode;
  // Exactly the kinds for which OpenDialog creates a Yes/No pair.
  return k == LeaveRace || k == SendResult || k == Quit || k == ClearRecords;
}

void CloseDialog(TMForm& form) {
  const uint8_t k = form.ActiveDialog;
  // On the race screen the engine restarts whatever the kind. The gun sound resumes only if the
  // gun was firing and the player is going back to racing: after Pause, or after LeaveRace with
  // slot 2, No, hot.
  if (form.CurrentScreen == ScreenCode::Race) {
    form.PlaySound("Engine");
    const TMyCarSprite* boat = form.Race.PlayerBoat;
    const bool resumes = k == DialogCode::Pause || (k == DialogCode::LeaveRace && form.HotButton == 2);
    if (boat && boat->Firing && resumes) form.PlaySound("Shot");
  }
  // With nothing open, only the engine sound above takes effect.
  if (k == DialogCode::None) return;
  if (k == DialogCode::LeaveRace || k == DialogCode::SendResult) form.HideSystemCursor();
  if (k == DialogCode::Quit && form.CurrentScreen == ScreenCode::Race) form.HideSystemCursor();
  // ActiveDialog is cleared before the next step so that OpenDialog does not call CloseDialog
  // again. GameOver has no window or buttons to free.
  if (k == DialogCode::GameOver) {
    form.ActiveDialog = DialogCode::None;
    if (QualifiesForHighScore(form))
      OpenDialog(form, DialogCode::NewRecord);
    else
      ReturnToMenuAfterRace(form);
    return;
  }
  // Every other kind only frees its parts through DropDialog.
  DropDialog(form);
}

void DropDialog(TMForm& form) {
  TDialogState& d = form.Dialog;
  const uint8_t k = form.ActiveDialog;
  // Frees what OpenDialog made for each kind. The Quit and ClearRecords ranges come back only
  // after their buttons are gone.
  if (k == DialogCode::LeaveRace || k == DialogCode::SendResult) FreeButtons(form);
  if (k == DialogCode::Quit || k == DialogCode::ClearRecords) {
    FreeDialogButtons(form);
    RestoreMenuRanges(form);
  }
  if (k == DialogCode::NewRecord) FreeSprite(d.TextCursor);
  if (HasWindow(k)) FreeSprite(d.Window);
  // The sending flags are cleared for every kind, so a later Sending notice starts from false.
  d.Sending = d.SendOver = false;
  form.ActiveDialog = DialogCode::None;
}

void DrawDialogOverlay(TMForm& form, int32_t lagCount) {
  TDialogState& d = form.Dialog;
  TRaceState& race = form.Race;
  const TTexts& texts = Texts(form);
  // The screen beneath is drawn first on every overlay frame.
  RenderFrame(form, lagCount, false);
  if (form.CurrentScreen == ScreenCode::Race) {
    DrawSpeedNeedle(form);
    // With no gun upgrade, the shot sound is kept silent under any overlay.
    if (race.PlayerBoat && !race.PlayerBoat->UpgradeGun) form.StopSound("Shot");
  }
  switch (form.ActiveDialog) {
    case DialogCode::Level:
      DrawTexts(form, 13, {{268, std::string(texts.Level) + std::to_string(race.Level)}});
      if (TimeUp(form)) CloseDialog(form);
      break;
    case DialogCode::Pause:
      DrawTexts(form, 13, {{268, std::string(texts.Pause)}});
      if (form.PausePressed || form.EscapePressed) CloseDialog(form);
      break;
    case DialogCode::TimeOver:
      DrawTexts(form, 13, {{249, std::string(texts.TimeIsUp)}, {307, std::string(texts.TryAgain)}});
      // The same level restarts. StartLevel frees the track objects and opens its own Level
      // banner, so the explosions played out below find no slots in use.
      if (TimeUp(form)) {
        CloseDialog(form);
        StartLevel(form, race.Level);
      }
      PlayOutExplosions(form, lagCount);
      break;
    case DialogCode::GameOver:
      DrawTexts(form, 13, {{273, std::string(texts.GameOver)}});
      // When the time is up, CloseDialog may end the race and free the race sprites, so the
      // function returns before the click handling below.
      if (!TimeUp(form)) {
        PlayOutExplosions(form, lagCount);
      } else {
        CloseDialog(form);
        return;
      }
      break;
    case DialogCode::LeaveRace:
    case DialogCode::SendResult:
      UpdateButtonHighlight(form);
      NavigateHorizontal(form, true);
      if (form.ActiveDialog == DialogCode::LeaveRace) {
        DrawTexts(form, 7, {{257, std::string(texts.EndGame)}});
        // Escape answers with whatever slot is hot at that moment, which decides whether the gun
        // sound resumes.
        if (form.EscapePressed) CloseDialog(form);
      } else {
        DrawTexts(form, 12, {{237, std::string(texts.SendResult)},
                             {267, std::string(texts.ToWorldPage)},
                             {297, std::string(texts.Records)}});
      }
      break;
    case DialogCode::NewRecord:
      DrawTexts(form, 12, {{248, std::string(texts.YourResult) + std::to_string(race.Score)},
                           {290, std::string(texts.EnterName)},
                           {335, race.PlayerName}});
      // Places the cursor half the name's width right of 400. A name 60 pixels wide puts it at
      // 430.
      d.TextCursor->X = TextWidth(form, race.PlayerName) / 2.0 + 400;
      // The blink runs on the timer's interval, not the frame step, toggling each time it drops to
      // zero and restarting at 500 ms.
      d.CursorBlinkTimer -= int32_t(form.MDXTimer->Interval());
      if (d.CursorBlinkTimer <= 0) {
        d.TextCursor->Visible = !d.TextCursor->Visible;
        d.CursorBlinkTimer = 500;
      }
      break;
    case DialogCode::Sending:
      DrawTexts(form, 7, {{277, std::string(texts.Sending)}});
      // Closes the notice and leaves for the menu only once the request has gone out and its
      // answer has arrived.
      FinishSendingWhenDone(form);
      break;
    case DialogCode::Quit:
    case DialogCode::ClearRecords:
      UpdateDialogButtonHighlight(form);
      NavigateHorizontal(form, true);
      // These two kinds present the frame themselves.
      RenderFrame(form, lagCount, false);
      if (form.ActiveDialog == DialogCode::Quit)
        DrawTexts(form, 7, {{257, std::string(texts.QuitGame)}});
      else
        DrawTexts(form, 10, {{257, std::string(texts.ClearRecords)}});
      PresentFrame(form);
      break;
    default:
      break;
  }
  // ActiveDialog is read again because the first switch may have closed or replaced the overlay.
  // Only a question still open takes the Yes/No click, with the slot pair used by CreateButtons.
  switch (form.ActiveDialog) {
    case DialogCode::LeaveRace:
    case DialogCode::SendResult:
      ClickOnYesNo(form, 1, 2);
      break;
    case DialogCode::Quit:
    case DialogCode::ClearRecords:
      ClickOnYesNo(form, 11, 12);
      break;
    default:
      break;
  }
}

void GameOverNow(TMForm& form) {
  // Lives drop to 0 before the announcement opens, whatever their count was.
  form.Race.Lives = 0;
  OpenDialog(form, DialogCode::GameOver);
}

bool RaceDialogMayBeReplaced(const TMForm& form) {
  const uint8_t k = form.ActiveDialog;
  using namespace DialogCode;
  // TimeOver, GameOver, NewRecord, SendResult, Sending and Quit are never replaced. Replacing the
  // others goes through OpenDialog, which closes them with CloseDialog.
  return k == None || k == Level || k == Pause || k == LeaveRace;
}
