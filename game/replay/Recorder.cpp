/*
 * Records a game as a replay and files it away. BeginRecording resets the header and fills its
 * start: the seed, the boat, the key latches, the name, the options and the score table.
 * RecordEvent and RecordFrame then append to the stream, and TooLarge abandons the recording once
 * any limit is passed. FinishRecording writes the result and encodes the header with the stream.
 * In Games mode, EndRecordingIfOver does this on leaving the race screen, keeps the file and hands
 * it to UploadReplays. KeyLatches and SetKeyLatches pack and unpack the same ten input latches as
 * bits.
 */
#include "game/replay/Recorder.h"

#include <ctime>

#include "app/MForm.h"
#include "game/online/ResultSender.h"
#include "game/online/SubmitResult.h"
#include "game/replay/Playback.h"
#include "game/replay/RaceDigest.h"
#include "game/replay/ReplayStore.h"
#include "http/HttpClient.h"
#include "media/DXDraws/PictureCollection.h"
#include "media/DXInput/DXInput.h"

namespace {

// A game longer or busier than any reader takes is not kept; the game goes on.
void Abandon(TMForm& form) {
  // Clearing Recording makes every later RecordEvent, RecordFrame and FinishRecording a no-op
  // until the next BeginRecording.
  form.Replay.Recording = false;
  form.Replay.Stream = {};
}

bool TooLarge(const TReplayState& r) {
  // The header with every text at its longest stays below this.
  constexpr size_t HeaderRoom = 64 * 1024;
  // 64 KiB is held back for the header on top of the stream's size, and the per-frame event count
  // and the frame count each have their own limit.
  return r.Stream.Size() + HeaderRoom > MaxReplayBytes || r.EventsSinceFrame > MaxReplayEventsPerFrame ||
         r.Stream.Frames() > MaxReplayFrames;
}

}  // namespace

uint16_t KeyLatches(const TMForm& form) {
  uint16_t keys = 0;
  auto bit = [&](bool on, TReplayKeyBit b) {
    if (on) keys |= b;
  };
  bit(form.PauseWasDown, rkPauseWasDown);
  bit(form.EscapeWasDown, rkEscapeWasDown);
  bit(form.YesWasDown, rkYesWasDown);
  bit(form.NoWasDown, rkNoWasDown);
  bit(form.PausePressed, rkPausePressed);
  bit(form.EscapePressed, rkEscapePressed);
  bit(form.YesPressed, rkYesPressed);
  bit(form.NoPressed, rkNoPressed);
  bit(form.CtrlHeld, rkCtrlHeld);
  bit(form.Menu.NavKeysReleased, rkNavKeysReleased);
  return keys;
}

// The exact inverse of KeyLatches, with the same ten bits, so a recorded start restores the
// latches as they were.
void SetKeyLatches(TMForm& form, uint16_t keys) {
  form.PauseWasDown = keys & rkPauseWasDown;
  form.EscapeWasDown = keys & rkEscapeWasDown;
  form.YesWasDown = keys & rkYesWasDown;
  form.NoWasDown = keys & rkNoWasDown;
  form.PausePressed = keys & rkPausePressed;
  form.EscapePressed = keys & rkEscapePressed;
  form.YesPressed = keys & rkYesPressed;
  form.NoPressed = keys & rkNoPressed;
  form.CtrlHeld = keys & rkCtrlHeld;
  form.Menu.NavKeysReleased = keys & rkNavKeysReleased;
}

uint32_t DataFingerprint(TMForm& form) {
  // Computed once and cached in Replay.Fingerprint; later calls return the cached value.
  if (form.Replay.Fingerprint) return *form.Replay.Fingerprint;
  // 32-bit FNV-1a basis and prime; mix feeds each value as eight bytes, lowest byte first, and
  // each name character is first widened to int64_t.
  uint32_t h = 2166136261u;
  auto mix = [&](int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= uint8_t(v >> (8 * i));
      h *= 16777619u;
    }
  };
  // Both image lists are dereferenced, so they must be loaded before the first call.
  for (const TDXImageList* list : {form.MDXImageList.get(), form.MDXImageList3.get()}) {
    const TPictureCollection& items = list->Items;
    mix(items.Count());
    for (int i = 0; i < items.Count(); ++i) {
      const TPictureCollectionItem& item = items.Items(i);
      for (char c : item.Name()) mix(c);
      for (int64_t v : {int64_t(item.Width()), int64_t(item.Height()), int64_t(item.PatternWidth),
                        int64_t(item.PatternHeight), int64_t(item.SkipWidth), int64_t(item.SkipHeight),
                        int64_t(item.PatternCount())})
        mix(v);
    }
  }
  form.Replay.Fingerprint = h;
  return h;
}

void BeginRecording(TMForm& form) {
  TReplayState& r = form.Replay;
  // Does nothing with recording off, with a recording already running, or while a replay plays.
  if (r.Mode == TRecordMode::Off || r.Recording || Watching(form)) return;
  TReplay& h = r.Header;
  // The header is cleared in full, so nothing from an earlier game's start or result carries over.
  h = TReplay{};
  h.DataFingerprint = DataFingerprint(form);
  h.StartedAt = int64_t(std::time(nullptr));
  TReplayStart& s = h.Start;
  s.Boat = uint8_t(form.Race.SelectedBoat);
  s.RandSeed = form.RandomGen.RandSeed;
  s.Keys = KeyLatches(form);
  s.ControllerButtons = form.ControllerButtonsBefore;
  s.InFrameLag = form.FrameLag;
  // The input states are only kept when the start falls inside a lagged frame.
  if (form.FrameLag > 0) s.InFrameStates = form.MDXInput->States.to_ullong();
  s.PlayerName = form.Race.PlayerName;
  s.AddInfo = form.Options.AddInfo;
  // Score-table entries 1 to 11 go to Table slots 0 to 10.
  for (int i = 1; i <= 11; ++i) {
    const THighScore& e = form.HighScoreTable.HighScores[size_t(i)];
    s.Table[size_t(i - 1)] = {e.Name, e.Points, e.Extra1, e.Extra2};
  }
  r.Stream = {};
  r.EventsSinceFrame = 0;
  r.Recording = true;
}

void RecordEvent(TMForm& form, TReplayEventKind kind, uint8_t ch, int32_t x, int32_t y) {
  TReplayState& r = form.Replay;
  if (!r.Recording) return;
  r.Stream.Event({kind, ch, x, y});
  // Counts events since the last frame; RecordFrame sets the count back to 0, and TooLarge checks
  // it against the per-frame limit.
  ++r.EventsSinceFrame;
  if (TooLarge(r)) Abandon(form);
}

void RecordFrame(TMForm& form, const TReplayInput& input) {
  TReplayState& r = form.Replay;
  if (!r.Recording) return;
  r.Stream.Frame(input);
  r.EventsSinceFrame = 0;
  if (TooLarge(r)) Abandon(form);
}

std::vector<uint8_t> FinishRecording(TMForm& form) {
  TReplayState& r = form.Replay;
  if (!r.Recording) return {};
  TReplayResult& res = r.Header.Result;
  res.PlayerName = form.Race.PlayerName;
  res.Score = form.Race.Score;
  res.EnteredTable = form.Race.EnteredTable;
  res.Sent = form.Race.ResultSent;
  res.Frames = r.Stream.Frames();
  res.Checksum = RaceChecksum(form);
  // The stream is moved into the header only for encoding and cleared afterwards; Abandon then
  // ends the recording, so calling FinishRecording again returns an empty vector.
  r.Header.Stream = r.Stream.Finish();
  std::vector<uint8_t> bytes = EncodeReplay(r.Header);
  r.Header.Stream.clear();
  Abandon(form);
  return bytes;
}

void EndRecordingIfOver(TMForm& form) {
  TReplayState& r = form.Replay;
  // Only in Games mode, and only once the race screen has been left.
  if (!r.Recording || r.Mode != TRecordMode::Games || form.CurrentScreen == ScreenCode::Race) return;
  // Read before FinishRecording; it names the kept and unsent files.
  const int64_t startedAt = r.Header.StartedAt;
  r.LastGame = FinishRecording(form);
  KeepReplay(r.LastGame, startedAt, form.HighScoreTable);
  // The result went out as designed and has had its answer; its game follows it, so the
  // server can prove it, and so do the games the server could not take before.
  UploadReplays(form, r.Header.Result.Sent ? r.LastGame : std::vector<uint8_t>{}, startedAt);
}

void UploadReplays(TMForm& form, const std::vector<uint8_t>& replay, int64_t startedAt) {
  TReplayState& r = form.Replay;
  // Does nothing when there is neither a new replay nor a waiting unsent file.
  if (r.Mode != TRecordMode::Games || (replay.empty() && UnsentReplays().empty())) return;
  // The HTTP client and the sender are created on first use and kept for later uploads.
  if (!r.UploadClient) r.UploadClient = std::make_unique<THttpClient>();
  if (!r.Uploader) r.Uploader = std::make_unique<TResultSender>();
  // Nothing waits for a sending under way: this game waits with the others.
  if (r.Uploader->Busy()) {
    // While a sending is under way, the new replay goes to the unsent folder to wait with the
    // others.
    if (!replay.empty()) KeepUnsentReplay(replay, startedAt);
    return;
  }
  r.Uploader->StartReplays(*r.UploadClient, ScoreServerAddress(), replay, startedAt);
}
