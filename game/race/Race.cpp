// A race: the boat choice sets it up, levels follow one another without end, and the
// last life or the leave question tears it down again.
#include "game/race/Race.h"

#include "app/MForm.h"
#include "game/menus/Menu.h"
#include "game/race/Dialogs.h"
#include "game/race/Hud.h"
#include "game/race/MyCarAnim.h"
#include "game/race/MyCarSprite.h"
#include "game/track/CaptionSprite.h"
#include "game/track/Explosion.h"
#include "game/track/ScrollBackground.h"
#include "game/track/WallSprite.h"
#include "media/DXClass/DXTimer.h"
#include "media/DXDraws/PictureCollection.h"

namespace {

// Indexed by boat type minus one. The three rows hold the same values, so the boat chosen does not
// change the maximum speed, acceleration or brake step that StartLevel copies from here.
constexpr TBoatRow Boats[] = {
    {125.0 / 7, 0.06, 0.2},
    {125.0 / 7, 0.06, 0.2},
    {125.0 / 7, 0.06, 0.2},
};

// [1..28]; index 0 unused.
constexpr double BaseChances[29] = {
    0,    0.1,  0.1,   0.1,  0.1,   0.1,  0.1,   0.05, 0.05,  0.05, 0.05,  0.3,  0.05,  0.05, 0.05,
    0.1,  0.02, 0.02,  0.005, 0.02, 0.005, 0.02, 0.005, 0.02, 0.005, 0.02, 0.005, 0.02, 0.005};
// Applied to every level after the first, never compounded. Entry 18 is 0.005 × 1.4 = 0.007 on
// level 2 and on level 9 alike.
constexpr double ChanceFactors[29] = {
    0,   1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2,
    1.2, 1.2, 1.2, 1.4, 1.2, 1.4, 1.2, 1.4, 1.2, 1.4, 1.2, 1.4, 1.2, 1.4};

// Creates a caption sprite, places it and sets its depth. The sprite is returned to the caller,
// who must free it; EndRace does this for the race captions.
TCaptionSprite* MakeCaption(TMForm& form, const char* name, double x, double y, int32_t z) {
  auto* caption = new TCaptionSprite(form, name);
  caption->X = x;
  caption->Y = y;
  caption->SetZ(z);
  return caption;
}

}  // namespace

const TBoatRow& BoatTable(int32_t boatType) {
  // Any type outside 1 to 3 falls back to the first row.
  return Boats[boatType >= 1 && boatType <= 3 ? boatType - 1 : 0];
}

// Outside 1 to 28 the chance is 0, index 0 included.
double BaseSpawnChance(int32_t index) { return index >= 1 && index <= 28 ? BaseChances[index] : 0; }

// Integer division pairs the levels: levels 1 and 2 get 60000 ms, 3 and 4 get 90000, and 5 gets
// 120000.
int32_t LevelTimeLimit(int32_t n) { return 60000 + 30000 * ((n - 1) / 2); }

// Pairs the levels the same way: levels 1 and 2 are 24000 long, and levels 3 and 4 are 48000.
int32_t LevelLength(int32_t n) { return 24000 * ((n - 1) / 2 + 1); }

void StartRace(TMForm& form) {
  TRaceState& race = form.Race;
  form.PlaySound("Engine");
  form.CurrentScreen = ScreenCode::Race;
  form.PlayScreenMusic();
  form.Menu.ButtonCount = 0;
  form.HideSystemCursor();

  form.Background->Image = &form.MDXImageList3->Items.Find("Land");
  form.Background->X = 124;

  race.LeftPanel = MakeCaption(form, "LeftPanel", 0, 0, 3);
  race.RightPanel = MakeCaption(form, "RightPanel", 0, 0, 3);
  // Puts the right panel's right edge at x 799.
  race.RightPanel->X = 799 - race.RightPanel->Width;
  race.ProgressMarker = MakeCaption(form, "BoatSmall", 0, 322, 4);
  // Centres the progress marker on x 736. It starts at y 322, the bottom of its travel.
  race.ProgressMarker->X = 736 - race.ProgressMarker->Width / 2.0;
  race.SpeedNeedle = MakeCaption(form, "Pointer", 0, 572, 4);
  race.SpeedNeedle->X = 749 - race.SpeedNeedle->Width;
  race.SpeedNeedle->Visible = false;
  race.NeedleWobbleTimer = -1;
  race.NeedleWobble = 0;

  race.PlayerBoat = new TMyCarSprite(form, race.SelectedBoat);
  TMyCarSprite& boat = *race.PlayerBoat;
  boat.Controllable = 1;

  // Centres the 84-pixel-wide wake on the boat. A boat 60 wide puts the wake 12 pixels left of
  // boat.X.
  const double wakeX = boat.X - (84 - boat.Width) / 2.0;
  race.PlayerWake = new TMyCarAnim(form, "CarAnim", int32_t(wakeX), int32_t(boat.Y), boat.Z());
  race.PlayerWake->Visible = false;
  race.EnemyWakeClock = new TMyCarAnim(form, "CarAnim", int32_t(wakeX), int32_t(boat.Y), boat.Z());
  // Five animation frames per second of game time. With a 20 ms step, that is 0.1 per frame; the
  // gun flash below gets 0.6.
  race.EnemyWakeClock->AnimRate = form.FrameStepMs / 1000.0 * 5;
  race.EnemyWakeClock->Visible = false;
  race.EngineFlameClock = new TExplosion(form, "EngineFire", 0, 0);
  race.EngineFlameClock->X = boat.CenterX - race.EngineFlameClock->Width / 2.0;
  race.EngineFlameClock->Y = boat.CenterY + 41;
  race.EngineFlameClock->SetZ(6);
  race.GunFlashClock = new TExplosion(form, "BoatGunFire", boat.X, boat.Y);
  race.GunFlashClock->SetZ(7);
  race.GunFlashClock->AnimRate = form.FrameStepMs / 1000.0 * 30;
  race.UpgradeIcons[uiGun] = MakeCaption(form, "PanelGun", 721, 416, 4);
  race.UpgradeIcons[uiEngine] = MakeCaption(form, "PanelEngine", 713, 414, 4);
  race.UpgradeIcons[uiShield] = MakeCaption(form, "PanelShield", 715, 414, 4);
  race.UpgradeIcons[uiNone] = MakeCaption(form, "None", 710, 426, 4);
  // The upgrade icons stay hidden until needed.
  for (TCaptionSprite* icon : race.UpgradeIcons) icon->Visible = false;
  race.PlayerExplosion = new TExplosion(form, "ExplosionBig", 400, 300);
  race.PlayerExplosion->SetZ(6);

  // All slots are marked empty first, so StartLevel's FreeTrackObjects finds nothing to free.
  form.Track.TrackObjects.fill(nullptr);
  form.Track.TrackObjectUsed.fill(0);
  // The game timer runs only during a race; EndRace turns it off.
  form.MDXTimer->SetEnabled(true);
  DrawSpeedNeedle(form);

  // Nothing of the game before carries over, so that a recorded game replays from its own
  // start.
  race.EnteredTable = race.ResultSent = false;
  race.LastExplosionFrame = 0;
  form.Dialog.CursorBlinkTimer = 0;
  race.Score = 0;
  race.Lives = 3;
  form.Dialog.PauseOwed = false;  // owed by a game that has ended
  // The first level also opens its Level banner.
  StartLevel(form, 1);
}

void StartLevel(TMForm& form, int32_t n) {
  TRaceState& race = form.Race;
  TMyCarSprite& boat = *race.PlayerBoat;
  // Every level starts from scratch. Upgrades, finish and countdown state and the speed values are
  // all reset, whatever the previous level ended with.
  boat.FinishSpawned = boat.Finished = boat.CountingDown = 0;
  boat.UpgradeGun = boat.UpgradeEngine = boat.UpgradeShield = 0;
  boat.BoatState = bsRacing;
  race.Level = n;
  form.Track.SpawnDistance = 0;
  form.Track.BatchCount = 0;
  race.TimeLeft = LevelTimeLimit(n);
  const TBoatRow& row = BoatTable(race.SelectedBoat);
  boat.MaxSpeed = row.MaxSpeed;
  boat.Acceleration = row.Acceleration;
  boat.BrakeStep = row.BrakeStep;
  boat.Heading = 0;
  boat.ForwardSpeed = 0;
  boat.Distance = 0;
  boat.TargetSpeed = 0;
  boat.SlowdownMode = smNone;
  boat.SpinTime = 0;
  boat.Controllable = 1;
  boat.SetZ(4);
  // A level restarted while the boat was still exploding would go on with a hidden boat.
  boat.Visible = true;
  race.PlayerWake->Visible = false;
  race.PlayerExplosion->Visible = false;
  // The progress marker goes back to 322. RaceFrame moves it up no further than 41.
  race.ProgressMarker->Y = 322;
  FreeTrackObjects(form);
  race.FinishLineY = -100.0;
  for (int32_t i = 1; i <= 28; ++i)
    form.Track.SpawnChance[i] = n == 1 ? BaseChances[i] : BaseChances[i] * ChanceFactors[i];
  // The Level banner opens through OpenDialog, which closes any overlay still open.
  OpenDialog(form, DialogCode::Level);
}

void EndRace(TMForm& form) {
  TRaceState& race = form.Race;
  form.StopSound("Engine");
  form.StopMusic();
  form.ShowSystemCursor();
  // Undoes StartRace. The timer stops, the background returns to 0,0, and every sprite StartRace
  // made is freed.
  form.MDXTimer->SetEnabled(false);
  form.Background->X = 0;
  form.Background->Y = 0;
  form.ScrollStep = 0;
  FreeTrackObjects(form);
  FreeSprite(race.LeftPanel);
  FreeSprite(race.RightPanel);
  FreeSprite(race.ProgressMarker);
  FreeSprite(race.SpeedNeedle);
  FreeSprite(race.PlayerBoat);
  FreeSprite(race.PlayerWake);
  FreeSprite(race.EnemyWakeClock);
  FreeSprite(race.EngineFlameClock);
  FreeSprite(race.GunFlashClock);
  // The icons are taken by reference so that FreeSprite works on the array's own entries.
  for (TCaptionSprite*& icon : race.UpgradeIcons) FreeSprite(icon);
  FreeSprite(race.PlayerExplosion);
}

void ReturnToMenuAfterRace(TMForm& form) {
  EndRace(form);
  ShowMainMenu(form, true, 3);
}

// Only slots 1 to 30 are checked. Each used slot is freed and marked unused, so PlayOutExplosions
// and later calls skip it.
void FreeTrackObjects(TMForm& form) {
  TTrackState& track = form.Track;
  for (int32_t i = 1; i <= 30; ++i)
    if (track.TrackObjectUsed[i] == 1) {
      FreeSprite(track.TrackObjects[i]);
      track.TrackObjectUsed[i] = 0;
    }
}

bool QualifiesForHighScore(TMForm& form) {
  // Compares this race's score with the stored table.
  return QualifiesForHighScore(form.HighScoreTable, form.Race.Score);
}
