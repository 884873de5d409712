#pragma once
// The line `sprayrush-run --verify` prints and a score server reads, written and read here
// only, so the two cannot drift apart. Outside checks and tests read it as text: its bytes
// stay as they are, and a new field goes at the end.
//
//   result=.. score=.. name=.. add=.. table=.. sent=.. frames=.. checksum=.. claimed_score=..
//   claimed_name=.. claimed_frames=.. claimed_checksum=.. simulation=.. race=.. opening=..
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TVerifyLine {
  enum class TResult { Reproduced, Differs, Version };
  TResult Result = TResult::Version;
  // What the re-play computed; nothing (every field "-") when it never ran.
  struct TComputed {
    int32_t Score = 0;
    std::string Name;     // Windows-1251 bytes
    std::string AddInfo;  // the free text, as the game sent it
    bool Table = false;
    bool Sent = false;
    uint32_t Frames = 0;
    uint64_t Checksum = 0;
    bool operator==(const TComputed&) const = default;
  };
  std::optional<TComputed> Computed;
  // What the file claims.
  int32_t ClaimedScore = 0;
  std::string ClaimedName;
  uint32_t ClaimedFrames = 0;
  uint64_t ClaimedChecksum = 0;
  uint16_t Simulation = 0;
  // The race's identity as the re-play computed it; nothing when the race never ended.
  std::optional<uint64_t> Race;
  // The race's opening with its start (see Playback.h); nothing when it ran for fewer
  // racing frames.
  std::optional<uint64_t> Opening;
  bool operator==(const TVerifyLine&) const = default;
};

// Without the line's end.
std::string WriteVerifyLine(const TVerifyLine& line);
// Nothing unless every field is there, in its place, and readable.
std::optional<TVerifyLine> ReadVerifyLine(std::string_view line);

// How the line shows bytes (texts) and checksums.
std::string HexOfBytes(std::string_view bytes);
std::string HexOfChecksum(uint64_t value);

// Each message the runner leaves on standard error starts so.
constexpr std::string_view RunnerMessagePrefix = "sprayrush-run: ";
