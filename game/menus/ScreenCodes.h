#pragma once
// What runs now: the screen (CurrentScreen) and the overlay over it (ActiveDialog). The
// numbers are written into saves and replays and printed by the runner, so they stay as
// they are; a new screen or overlay takes a number not used before.
#include <cstdint>

namespace ScreenCode {
inline constexpr int32_t StartUp = -1;  // before the main menu exists
inline constexpr int32_t MainMenu = 0;
inline constexpr int32_t Race = 1;
inline constexpr int32_t Options = 2;
inline constexpr int32_t HighScores = 3;
inline constexpr int32_t Help = 4;
inline constexpr int32_t BoatChoice = 8;
}  // namespace ScreenCode

// The race's overlays (Level to GameOver) are drawn by the race frame; Quit and
// ClearRecords come up over any screen and take the whole frame.
namespace DialogCode {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Level = 1;         // the level's number, for 2 s
inline constexpr uint8_t Pause = 2;
inline constexpr uint8_t TimeOver = 3;      // for 3 s, then the level again
inline constexpr uint8_t LeaveRace = 4;     // Yes/No
inline constexpr uint8_t NewRecord = 5;     // the name entry
inline constexpr uint8_t SendResult = 6;    // Yes/No: send to the online table?
inline constexpr uint8_t Sending = 7;       // while the request runs
inline constexpr uint8_t GameOver = 8;      // for 2 s, then the name entry or the menu
inline constexpr uint8_t Quit = 9;          // Yes/No: leave the program
inline constexpr uint8_t ClearRecords = 10;  // Yes/No: empty the high-score table
}  // namespace DialogCode
