/*
 * Computes 64-bit FNV-1a digests of the game's state and a one-line text dump of it. Digest walks
 * the form in a fixed order: screen and race figures, the player's boat, the race's helper sprites
 * and upgrade icons, then the track's spawn figures and occupied object slots. It works in one of
 * two modes. WholeState takes in everything and gives RaceChecksum, the checksum a replay's result
 * carries. Race leaves out the boat's looks, the name, the screens and the needle's shake, and
 * gives RaceDigest. StateLine prints the main figures plus the whole-state checksum as one line of
 * name=value pairs.
 */
#include "game/replay/RaceDigest.h"

#include <charconv>
#include <cstring>
#include <utility>
#include <string_view>

#include "app/MForm.h"
#include "game/race/MyCarAnim.h"
#include "game/race/MyCarSprite.h"
#include "game/replay/Decimal.h"
#include "game/track/CaptionSprite.h"
#include "game/track/Explosion.h"
#include "game/track/ScrollBackground.h"
#include "game/track/WallSprite.h"
#include "media/DXDraws/PictureCollection.h"

namespace {

// 64-bit FNV-1a: each byte is XORed into Hash, then Hash is multiplied by the prime. The order in
// which bytes arrive therefore changes the result, and Hash starts at the standard offset basis.
class TFnv1a {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
      Hash ^= p[i];
      Hash *= 0x100000001b3ull;
    }
  }
  // Every integer is widened to int64_t and fed as its eight bytes in the machine's byte order, so
  // a bool and an int of equal value hash alike.
  void Int(int64_t v) { Bytes(&v, sizeof v); }
  void Real(double v) {
    // Bit patterns, so that any change of a position or speed shows.
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Bytes(&bits, sizeof bits);
  }
  void Text(std::string_view s) {
    // The length goes in before the characters, so "ab" then "c" hashes differently from "a" then
    // "bc".
    Int(int64_t(s.size()));
    Bytes(s.data(), s.size());
  }
  uint64_t Hash = 0xcbf29ce484222325ull;
};

// What a digest takes in: the whole state, or the race alone, without the boat's looks
// (three boats of the same figures race alike), the name and the screens around it.
enum class TDigestOf { WholeState, Race };

// A presence flag comes first, so a missing sprite and a present one never share a hash. With
// picture false, the image's name is left out.
void Sprite(TFnv1a& h, const TImageSprite* s, bool picture = true) {
  h.Int(s != nullptr);
  if (!s) return;
  h.Real(s->X);
  h.Real(s->Y);
  h.Int(s->Width);
  h.Int(s->Height);
  h.Int(s->Z());
  h.Int(s->Visible);
  h.Int(s->CanCollide);
  h.Real(s->AnimFrame);
  h.Real(s->AnimRate);
  h.Int(s->AnimLength);
  h.Int(s->AnimLoop);
  // A sprite without an image hashes as an empty name: just the length 0.
  if (picture) h.Text(s->Image ? std::string_view(s->Image->Name()) : std::string_view());
}

void Boat(TFnv1a& h, const TMyCarSprite& b, TDigestOf what) {
  // In the Race digest the boat type and image name are skipped, so two boats with the same
  // figures give the same race digest.
  const bool looks = what == TDigestOf::WholeState;
  Sprite(h, &b, looks);
  if (looks) h.Int(b.BoatType);
  for (int64_t v : {int64_t(b.BoatState), int64_t(b.ExplosionLoops),
                    int64_t(b.FinishSpawned), int64_t(b.Finished), int64_t(b.CountingDown),
                    int64_t(b.Controllable), int64_t(b.Airborne), int64_t(b.JumpTime),
                    int64_t(b.Heading), int64_t(b.ThrottleHeld), int64_t(b.LeftHeld),
                    int64_t(b.RightHeld), int64_t(b.Firing), int64_t(b.UpgradeGun),
                    int64_t(b.UpgradeEngine), int64_t(b.UpgradeShield), int64_t(b.GunTime),
                    int64_t(b.EngineTime), int64_t(b.ShieldTime), int64_t(b.SlowdownMode)})
    h.Int(v);
  for (double v : {b.CenterX, b.CenterY, b.ForwardSpeed, b.SideStep, b.ScrollStep, b.Distance,
                   b.Acceleration, b.BrakeStep, b.MaxSpeed, b.TargetSpeed, b.SpinTime})
    h.Real(v);
}

void Object(TFnv1a& h, const TWallSprite& o) {
  Sprite(h, &o);
  for (int64_t v : {int64_t(o.Slot), int64_t(o.Kind), int64_t(o.Collected), int64_t(o.ExplosionKind),
                    int64_t(o.Dying), int64_t(o.Bulletproof), int64_t(o.OnBank), int64_t(o.IsBonusBox),
                    int64_t(o.RandomX), int64_t(o.Side), int64_t(o.Rejected), int64_t(o.Vehicle),
                    int64_t(o.FacingUp), int64_t(o.DriftTime)})
    h.Int(v);
  h.Real(o.VX);
  h.Real(o.VY);
}

// -0.0 prints as 0.
std::string Fixed6(double v) { return FixedSixDecimals(v == 0 ? 0.0 : v); }

// The fields taken in here and by the helpers above, in their order, are what a replay's
// checksum and a race's identity (kept by the score table) are made of. Changing the list
// changes both for every game ever played, so it goes with a new SimulationVersion
// (ReplayFile.h), never alone.
uint64_t Digest(const TMForm& form, TDigestOf what) {
  TFnv1a h;
  const TRaceState& r = form.Race;
  if (what == TDigestOf::WholeState) {
    for (int64_t v : {int64_t(form.CurrentScreen), int64_t(form.ActiveDialog), int64_t(form.HotButton),
                      int64_t(form.Dialog.DialogTimer), int64_t(form.Dialog.CursorBlinkTimer),
                      int64_t(form.RandomGen.RandSeed), int64_t(r.Level), int64_t(r.Score),
                      int64_t(r.Lives), int64_t(r.TimeLeft), int64_t(r.SelectedBoat),
                      int64_t(r.NeedleWobble), int64_t(r.NeedleWobbleTimer)})
      h.Int(v);
    h.Text(r.PlayerName);
  } else {
    // The speedometer's shake runs on under a pause, however long it lasts.
    for (int64_t v : {int64_t(form.RandomGen.RandSeed), int64_t(r.Level), int64_t(r.Score), int64_t(r.Lives),
                      int64_t(r.TimeLeft)})
      h.Int(v);
  }
  h.Real(r.FinishLineY);
  h.Real(r.LastExplosionFrame);
  h.Real(form.ScrollStep);
  // Without a background nothing at all is added for it; there is no presence flag here, unlike
  // the boat and sprites.
  if (form.Background) {
    h.Real(form.Background->X);
    h.Real(form.Background->Y);
  }

  h.Int(r.PlayerBoat != nullptr);
  if (r.PlayerBoat) Boat(h, *r.PlayerBoat, what);
  for (const TImageSprite* s : {static_cast<const TImageSprite*>(r.ProgressMarker),
                                static_cast<const TImageSprite*>(r.PlayerWake),
                                static_cast<const TImageSprite*>(r.EnemyWakeClock),
                                static_cast<const TImageSprite*>(r.EngineFlameClock),
                                static_cast<const TImageSprite*>(r.GunFlashClock),
                                static_cast<const TImageSprite*>(r.PlayerExplosion)})
    Sprite(h, s);
  for (const TCaptionSprite* icon : r.UpgradeIcons) Sprite(h, icon);

  const TTrackState& t = form.Track;
  h.Real(t.SpawnDistance);
  h.Int(t.BatchCount);
  // Both tables are read from index 1, so index 0 never counts: 28 spawn chances and 30 object
  // slots.
  for (int i = 1; i <= 28; ++i) h.Real(t.SpawnChance[i]);
  for (int i = 1; i <= 30; ++i) {
    h.Int(t.TrackObjectUsed[i]);
    // A slot only counts its object when it is marked used and holds a pointer; otherwise just the
    // used flag goes in.
    if (t.TrackObjectUsed[i] && t.TrackObjects[i]) Object(h, *t.TrackObjects[i]);
  }
  return h.Hash;
}

}  // namespace

uint64_t RaceChecksum(const TMForm& form) { return Digest(form, TDigestOf::WholeState); }

uint64_t RaceDigest(const TMForm& form) { return Digest(form, TDigestOf::Race); }

std::string StateLine(const TMForm& form, uint64_t frame) {
  const TRaceState& r = form.Race;
  const TMyCarSprite* boat = r.PlayerBoat;
  int usedSlots = 0;
  // Counts the occupied object slots from 1 to 30, the same range Digest reads.
  for (int i = 1; i <= 30; ++i) usedSlots += form.Track.TrackObjectUsed[i] != 0;
  std::string line = "frame=" + std::to_string(frame);
  auto field = [&line](const char* name, int64_t v) { line += std::string(" ") + name + "=" + std::to_string(v); };
  field("screen", form.CurrentScreen);
  field("dialog", form.ActiveDialog);
  field("level", r.Level);
  field("score", r.Score);
  field("lives", r.Lives);
  field("time_left", r.TimeLeft);
  // Without a boat, all four figures print as 0.000000; Fixed6 also prints -0.0 as 0.
  for (auto [name, v] : {std::pair{"speed", boat ? boat->ForwardSpeed : 0}, std::pair{"x", boat ? boat->X : 0},
                         std::pair{"y", boat ? boat->Y : 0}, std::pair{"scroll", boat ? boat->Distance : 0}})
    line += std::string(" ") + name + "=" + Fixed6(v);
  field("track_objects", usedSlots);
  char hex[17];
  // to_chars writes lowercase hex without leading zeros, so the next line pads to 16 digits; for
  // example, 0xabc becomes 13 zeros followed by "abc".
  const auto end = std::to_chars(hex, hex + 16, RaceChecksum(form), 16).ptr;
  line += " checksum=" + std::string(16 - size_t(end - hex), '0') + std::string(hex, end);
  return line;
}
