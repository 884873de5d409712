// The frame loop and the one dispatcher that decides what a click or Enter does.
#include <algorithm>

#include "app/MForm.h"
#include "app/ModPlayer.h"
#include "game/menus/Menu.h"
#include "game/menus/Screens.h"
#include "game/online/GoToLink.h"
#include "game/online/ResultSender.h"
#include "game/online/SubmitResult.h"
#include "game/race/Dialogs.h"
#include "game/race/Race.h"
#include "game/race/RaceFrame.h"
#include "game/race/SendQuestion.h"
#include "game/replay/Playback.h"
#include "game/replay/Recorder.h"
#include "media/DXClass/Application.h"
#include "media/DXInput/DXInput.h"
#include "media/Platform/PageBridge.h"
#include "media/Platform/Window.h"

void TMForm::MDXTimerTimer(TDXTimer& /*sender*/, int32_t lagCount) {
  // Beyond a quarter of an hour's stall one more changes nothing a player could see.
  lagCount = std::min(lagCount, MaxReplayLag);
  if (Watching(*this)) {
    StillFrames = 0;
    WatchTick(*this, lagCount);
    Platform::PageAsksText(false, {});
    return;
  }
  KeepMusicAlive();
  MDXInput->Update();
  // The request's end is taken at a frame's start, so that a replay of the game ends
  // the sending notice in the same frame.
  if (Dialog.Sending && !Dialog.SendOver && !ResultSender->Busy()) {
    RecordEvent(*this, TReplayEventKind::SendOver);
    Dialog.SendOver = true;
  }
  RecordFrame(*this, {MDXInput->States.to_ullong(), MDXInput->Joystick.Buttons, lagCount});
  FrameLag = lagCount;
  const uint64_t presents = Window ? Window->PresentCount() : 0;
  RunFrame(lagCount);
  FrameLag = 0;
  EndRecordingIfOver(*this);
  // A phone has no keys to type with: the page opens its own keyboard meanwhile.
  const std::string* typed = TextTyped();
  Platform::PageAsksText(typed != nullptr, typed ? *typed : std::string());
  // An input may show only in a later frame (a key's edge, a latch): the count starts
  // again after every one.
  const bool still = Window && Window->PresentCount() == presents && Settled() &&
                     Application.EventCount() == EventsAtFrame;
  StillFrames = still ? std::min(StillFrames + 1, 1000) : 0;
  EventsAtFrame = Application.EventCount();
}

bool TMForm::AtRest() const {
  // A key's edge and a hover's sound settle in the frame after the input: three still
  // frames leave a margin.
  constexpr int32_t StillFramesForRest = 3;
  if (StillFrames < StillFramesForRest || Application.EventCount() != EventsAtFrame) return false;
  // The tune moved on since (the next frame notes it, and restarts a tune that wrapped).
  return SongHandle == 0 || SongGetOrder(SongHandle) == LastSongOrder;
}

bool TMForm::Settled() const {
  if (Replay.Recording || Dialog.Sending || ResultSender->Busy()) return false;
  if (PausePressed || EscapePressed || YesPressed || NoPressed) return false;
  if (ActiveDialog != DialogCode::None && ActiveDialog != DialogCode::Quit &&
      ActiveDialog != DialogCode::ClearRecords)
    return false;
  switch (CurrentScreen) {
    case ScreenCode::MainMenu: return Menu.MenuIntroPhase == 0 && Menu.MenuEntryMode != 3;
    case ScreenCode::Options: return !OptionsScreen.EditingAddInfo;  // the cursor blinks
    case ScreenCode::HighScores:
    case ScreenCode::Help:
    case ScreenCode::BoatChoice: return true;
    default: return false;  // a race moves
  }
}

void TMForm::RunFrame(int32_t lagCount) {
  PollKeyEdges();
  RouteControllerButtons();
  DispatchFrame(lagCount);
}

void TMForm::DispatchFrame(int32_t lagCount) {
  // The quit and clear-records questions take the frame from any screen.
  if (ActiveDialog == DialogCode::Quit || ActiveDialog == DialogCode::ClearRecords) {
    DrawDialogOverlay(*this, lagCount);
    return;
  }
  if (TFrameHandler handler = FrameHandlerOf(CurrentScreen)) handler(*this, lagCount);
}

TMForm::TFrameHandler TMForm::FrameHandlerOf(int32_t screen) {
  switch (screen) {
    case ScreenCode::MainMenu: return MainMenuFrame;
    case ScreenCode::Race: return RaceFrame;
    case ScreenCode::Options: return OptionsFrame;
    case ScreenCode::HighScores: return HighScoreScreenFrame;
    case ScreenCode::Help: return HelpScreenFrame;
    case ScreenCode::BoatChoice: return BoatScreenFrame;
    default: return nullptr;
  }
}

void TMForm::PollKeyEdges() {
  const TDXInputStates& states = MDXInput->States;
  auto edge = [](bool& pressed, bool& wasDown, bool down) {
    pressed = down && !wasDown;
    wasDown = down;
  };
  edge(PausePressed, PauseWasDown, states.test(isButton4));
  edge(EscapePressed, EscapeWasDown, states.test(isButton5));
  edge(YesPressed, YesWasDown, states.test(isButton6));
  edge(NoPressed, NoWasDown, states.test(isButton7));
}

void TMForm::ResetKeyEdges() {
  PausePressed = EscapePressed = YesPressed = NoPressed = false;
  PauseWasDown = EscapeWasDown = YesWasDown = NoWasDown = false;
}

void TMForm::ToggleSound() { Options.SoundOn = !Options.SoundOn; }

void TMForm::MDXDrawClick() { ButtonClick(false); }

void TMForm::ButtonClick(bool fromKeyboard) {
  if (HotButton == 11 || HotButton == 12) PlaySound("B_Act");
  if (ActiveDialog == DialogCode::Quit || ActiveDialog == DialogCode::ClearRecords) {
    ClickOnMenuQuestion();
    return;
  }
  // One click does one thing: a handler that goes back to the main menu ends the click.
  switch (CurrentScreen) {
    case ScreenCode::Race: ClickInRace(); break;
    case ScreenCode::MainMenu:
      if (Menu.MenuIntroPhase == 0) ClickOnMainMenu(fromKeyboard);
      break;
    case ScreenCode::Options: ClickOnOptions(); break;
    case ScreenCode::HighScores: ClickOnHighScores(); break;
    case ScreenCode::Help: ClickOnHelp(); break;
    case ScreenCode::BoatChoice: ClickOnBoatChoice(); break;
    default: break;
  }
}

void TMForm::ClickOnMenuQuestion() {
  if (ActiveDialog == DialogCode::Quit) {
    if (HotButton == 11)
      QuitProgram();
    else if (HotButton == 12)
      CloseDialog(*this);
    return;
  }
  if (HotButton == 11) {
    ResetHighScores(HighScoreTable, Texts(*this).DefaultName);
    CloseDialog(*this);
  } else if (HotButton == 12) {
    CloseDialog(*this);
  }
}

void TMForm::ClickInRace() {
  switch (ActiveDialog) {
    case DialogCode::NewRecord:
      InsertHighScore(HighScoreTable, Race.PlayerName, Race.Score);
      Race.EnteredTable = true;
      CloseDialog(*this);
      OpenDialog(*this, DialogCode::SendResult);
      break;
    case DialogCode::LeaveRace:
      CloseDialog(*this);
      if (HotButton == 1) {
        if (QualifiesForHighScore(*this))
          OpenDialog(*this, DialogCode::NewRecord);
        else
          ReturnToMenuAfterRace(*this);
      }
      break;
    case DialogCode::SendResult:
      if (HotButton == 1) {
        CloseDialog(*this);
        // The sending notice stays up while the request runs; its overlay goes on
        // to the menu once the request has ended.
        SendResultOnline(*this);
      } else if (HotButton == 2) {
        CloseDialog(*this);
        ReturnToMenuAfterRace(*this);
      }
      break;
    default:
      break;
  }
}

void TMForm::ClickOnMainMenu(bool fromKeyboard) {
  const bool ownButton = (HotButton >= 1 && HotButton <= 6) || HotButton == LanguageSwitchSlot;
  if (ownButton && !fromKeyboard) PlaySound("B_Act");
  switch (HotButton) {
    case 1: ShowBoatScreen(*this); break;
    case 2: ShowOptionsScreen(*this); break;
    case 3: ShowHighScoreScreen(*this); break;
    case 4: ShowHelpScreen(*this); break;
    case 5:
      if (!Watching(*this)) OpenLink("moregames.url");
      break;
    case 6: OpenDialog(*this, DialogCode::Quit); break;
    case LanguageSwitchSlot: ToggleLanguage(*this); break;
    default: break;
  }
}

void TMForm::ClickOnOptions() {
  switch (HotButton) {
    case 7: ToggleFullScreen(); break;
    case 8: ToggleMusic(); break;
    case 9: ToggleSound(); break;
    case 10:
      if (!OptionsScreen.EditingAddInfo)
        StartEditing(*this);
      else
        StopEditing(*this);
      break;
    default: break;
  }
  if (HotButton != 10) StopEditing(*this);
  if (HotButton == 2) {
    CloseOptionsScreen(*this);
    ShowMainMenu(*this, false, 0);
  }
}

void TMForm::ClickOnHighScores() {
  if (HotButton == 7) {
    OpenDialog(*this, DialogCode::ClearRecords);
  } else if (HotButton == 8) {
    if (!Watching(*this)) OpenLink(HighScorePageUrl(ScoreServerAddress(), LanguageCode(Language.Current)));
  } else if (HotButton != 0) {
    CloseHighScoreScreen(*this);
    ShowMainMenu(*this, false, 0);
  }
}

void TMForm::ClickOnHelp() {
  if (HotButton == 7 || HotButton == 8) {
    TurnHelpPage(*this, HotButton);
  } else if (HotButton != 0) {
    CloseHelpScreen(*this);
    ShowMainMenu(*this, false, 0);
  }
}

void TMForm::ClickOnBoatChoice() {
  if (HotButton == 0) return;
  const int32_t boat = HotButton;
  CloseBoatScreen(*this);
  ShowMainMenu(*this, false, 0);
  if (boat >= 7 && boat <= 9) {
    CloseMainMenu(*this);
    Race.SelectedBoat = boat - 6;
    BeginRecording(*this);
    StartRace(*this);
  }
}
