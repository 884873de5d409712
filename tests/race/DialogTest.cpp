// The race's overlays and their chains: game over, name entry, the send question, the
// way back to the menu, and the window's close and minimise requests during a race.
#include "game/menus/Menu.h"
#include "game/menus/MenuButton.h"
#include "game/online/SubmitResult.h"
#include "game/track/CaptionSprite.h"
#include "game/track/Explosion.h"
#include "media/DXClass/DXForm.h"
#include "tests/race/RaceRig.h"

using namespace Platform;

namespace {

class RaceDialogs : public RaceOnAnEmptyCourse {
 protected:
  void Type(std::string_view text) {
    for (char c : text) Rig.Type(uint8_t(c));
  }
  void Enter() { Rig.Type(13); }
  // Frames until the dialog is no longer the given one.
  int FramesWhile(uint8_t dialog) {
    int n = 0;
    while (Form().ActiveDialog == dialog && n < 10000) {
      Frames(1);
      ++n;
    }
    return n;
  }
};

TEST_F(RaceDialogs, ARecordGameEndsThroughNameEntryAndTheSendQuestionOnTheHighScores) {
  Race().Score = 501;  // beats the default table's last entry of 500
  Race().PlayerName = "Olga";
  GameOverNow(Form());
  EXPECT_EQ(Race().Lives, 0);
  EXPECT_EQ(Form().ActiveDialog, DialogCode::GameOver);
  EXPECT_EQ(FramesWhile(DialogCode::GameOver), 135);  // 2000 ms
  ASSERT_EQ(Form().ActiveDialog, DialogCode::NewRecord);
  ASSERT_NE(Form().Dialog.Window, nullptr);
  // The previous name is offered again; at most ten characters that show as themselves
  // (not DEL, 0x98, the no-break space or the soft hyphen).
  Type("\x08" "a-\x7F\x98\xA0\xAD\xC6 0123456789");
  EXPECT_EQ(Race().PlayerName, "Olga-\xC6 012");
  Enter();
  EXPECT_EQ(Form().HighScoreTable.HighScores[10].Name, "Olga-\xC6 012");
  EXPECT_EQ(Form().HighScoreTable.HighScores[10].Points, 501);
  ASSERT_EQ(Form().ActiveDialog, DialogCode::SendResult);
  EXPECT_EQ(Form().HotButton, 1);  // Yes preselected
  EXPECT_EQ(Form().Menu.Buttons[1]->X, 315);
  Frames(1);
  Hold({'N'});
  Frames(1);
  EXPECT_EQ(Form().CurrentScreen, ScreenCode::MainMenu);
  EXPECT_EQ(Form().ActiveDialog, DialogCode::None);
  EXPECT_EQ(Race().PlayerBoat, nullptr);
  Hold({});
  // The main menu slides in and opens the high scores by itself.
  for (int i = 0; i < 1000 && Form().CurrentScreen == ScreenCode::MainMenu; ++i) Frames(1);
  EXPECT_EQ(Form().CurrentScreen, ScreenCode::HighScores);
}

// As the game always did: Enter takes an empty name into the local table (games recorded
// so re-play the same); the score server refuses such a name when it is sent.
TEST_F(RaceDialogs, EnterTakesAnEmptyNameIntoTheLocalTable) {
  Race().Score = 501;
  Race().PlayerName = "";
  GameOverNow(Form());
  FramesWhile(8);
  ASSERT_EQ(Form().ActiveDialog, 5);
  Type("\xAD\xA0");
  Enter();
  EXPECT_EQ(Form().HighScoreTable.HighScores[10].Name, "");
  EXPECT_EQ(Form().HighScoreTable.HighScores[10].Points, 501);
  EXPECT_EQ(Form().ActiveDialog, 6);
}

TEST_F(RaceDialogs, AGameOverWithoutARecordGoesStraightBackToTheMenu) {
  Race().Score = 500;  // equal to the last entry: not enough
  GameOverNow(Form());
  FramesWhile(DialogCode::GameOver);
  EXPECT_EQ(Form().CurrentScreen, ScreenCode::MainMenu);
  EXPECT_EQ(Form().ActiveDialog, DialogCode::None);
  EXPECT_EQ(Form().Menu.MenuEntryMode, 3);
  EXPECT_EQ(Form().HotButton, 3);
}

TEST_F(RaceDialogs, LeavingWithARecordAsksForTheNameToo) {
  Race().Score = 6000;
  Hold({VK_ESCAPE});
  Frames(1);
  Hold({'Y'});
  Frames(1);
  EXPECT_EQ(Form().ActiveDialog, DialogCode::NewRecord);
  EXPECT_EQ(Form().CurrentScreen, ScreenCode::Race);
}

TEST_F(RaceDialogs, TheNameCursorShowsAfterOneFrameThenBlinksEvery500Ms) {
  OpenDialog(Form(), DialogCode::NewRecord);
  const TCaptionSprite& cursor = *Form().Dialog.TextCursor;
  EXPECT_FALSE(cursor.Visible);
  std::vector<int> toggles;
  bool visible = false;
  for (int frame = 1; frame <= 80; ++frame) {
    Frames(1);
    if (cursor.Visible != visible) toggles.push_back(frame);
    visible = cursor.Visible;
  }
  EXPECT_EQ(toggles, (std::vector<int>{1, 35, 69}));
  EXPECT_EQ(cursor.Y, 363);
  EXPECT_GE(cursor.X, 400);
}

TEST_F(RaceDialogs, ClosingTheWindowInARaceAsksWhetherToLeaveTheRace) {
  bool canClose = true;
  Form().FormCloseQuery(canClose);
  EXPECT_FALSE(canClose);
  EXPECT_EQ(Form().ActiveDialog, DialogCode::LeaveRace);
  EXPECT_EQ(Form().Menu.Buttons[1]->Y, 340);
  EXPECT_EQ(Form().Menu.Buttons[11], nullptr);
  Enter();  // No
  EXPECT_EQ(Form().ActiveDialog, DialogCode::None);
  EXPECT_EQ(Form().CurrentScreen, ScreenCode::Race);

  // Minimising pauses, and the pause stays when the window is back.
  Form().WMSysCommand(SC_MINIMIZE);
  EXPECT_EQ(Form().ActiveDialog, DialogCode::Pause);
  Frames(5);
  EXPECT_EQ(Form().ActiveDialog, DialogCode::Pause);
}

TEST_F(RaceDialogs, CloseAndMinimiseWaitForTheTimeOverAndTheEndOfTheGame) {
  using namespace DialogCode;
  for (uint8_t dialog : {TimeOver, NewRecord, SendResult, GameOver}) {
    OpenDialog(Form(), dialog);
    bool canClose = true;
    Form().FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
    Form().WMSysCommand(SC_MINIMIZE);
    EXPECT_EQ(Form().ActiveDialog, dialog) << int(dialog);
    EXPECT_EQ(Form().CurrentScreen, ScreenCode::Race);
  }
}

TEST_F(RaceDialogs, AMinimiseDuringTheTimeOverPausesTheRestartedLevelAtItsBanner) {
  Race().TimeLeft = 0;
  Frames(1);
  ASSERT_EQ(Form().ActiveDialog, DialogCode::TimeOver);
  Form().WMSysCommand(SC_MINIMIZE);
  EXPECT_EQ(Form().ActiveDialog, DialogCode::TimeOver);  // the time-over plays out...
  FramesWhile(DialogCode::TimeOver);
  Frames(1);
  EXPECT_EQ(Form().ActiveDialog, DialogCode::Pause);  // ...and the restarted level's banner gives way to the pause
  EXPECT_EQ(Race().TimeLeft, LevelTimeLimit(1));
  Frames(200);
  EXPECT_EQ(Form().ActiveDialog, DialogCode::Pause);
  EXPECT_EQ(Race().TimeLeft, LevelTimeLimit(1));
  Hold({'P'});
  Frames(1);
  EXPECT_EQ(Form().ActiveDialog, DialogCode::None);
}

TEST_F(RaceDialogs, APauseOwedByAFinishedGameDoesNotCarryIntoTheNext) {
  Race().Score = 0;  // no record: straight back to the menu
  GameOverNow(Form());
  Form().WMSysCommand(SC_MINIMIZE);
  FramesWhile(DialogCode::GameOver);
  ASSERT_EQ(Form().CurrentScreen, ScreenCode::MainMenu);
  for (int i = 0; i < 1000 && Form().CurrentScreen != ScreenCode::HighScores; ++i) Frames(1);
  CloseHighScoreScreen(Form());
  ShowMainMenu(Form(), false, 0);
  StartRace();
  EXPECT_EQ(Form().ActiveDialog, DialogCode::Level);
  SkipBanner();
  EXPECT_EQ(Form().ActiveDialog, DialogCode::None);
}

TEST_F(RaceDialogs, ExplosionsPlayOnUnderTheTimeOverAndARestartShowsTheBoat) {
  TWallSprite& wreck = Place(okShip, 300, 100);
  wreck.Explode();
  Race().TimeLeft = 0;
  Boat().Crash();  // the boat is still exploding when the time is up
  Frames(1);
  ASSERT_EQ(Form().ActiveDialog, DialogCode::TimeOver);
  const double frame = wreck.AnimFrame;
  const double boom = Race().PlayerExplosion->AnimFrame;
  Frames(1);
  EXPECT_GT(wreck.AnimFrame, frame);
  EXPECT_NE(Race().PlayerExplosion->AnimFrame, boom);
  Frames(60);
  EXPECT_EQ(UsedSlots(), 0);  // played out and freed
  FramesWhile(DialogCode::TimeOver);
  ASSERT_EQ(Form().ActiveDialog, DialogCode::Level);
  EXPECT_TRUE(Boat().Visible);
  EXPECT_EQ(Boat().BoatState, bsRacing);
  EXPECT_FALSE(Race().PlayerExplosion->Visible);
}

}  // namespace
