#pragma once
// The local table of the ten best results and its file "Data\Save\hs": 40 CR LF lines,
// four per entry (name, points, two extra numbers), Windows-1251 bytes as they are.
// A signature of the table travels in the options file, so a hand-edited table resets.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct THighScore {
  std::string Name;  // Windows-1251 bytes
  int32_t Points = 0;
  int32_t Extra1 = 0;
  int32_t Extra2 = 0;
};

struct THighScoreTable {
  // [1..10] the table, best first; [11] the candidate slot that a new result enters
  // before sorting and the dropped entry leaves by. [0] is unused.
  std::array<THighScore, 12> HighScores;
  // The signature read from the options file; empty when that file is absent.
  std::string StoredSignature;
};

constexpr const char* HighScoreFile = "Data\\Save\\hs";

// True when the file can be opened for reading and the path is not empty.
bool FileReadable(const std::string& gamePath);

// The name a new table is filled with, as the game has always had it: "Ваня".
inline constexpr std::string_view DefaultHighScoreName = "\xC2\xE0\xED\xFF";

// Ten entries of the name from 5000 down to 500; slot 11 is left alone.
void ResetHighScores(THighScoreTable& table, std::string_view name = DefaultHighScoreName);
// Reads the table, or a new one of the name when the file is missing, unreadable or damaged.
void LoadHighScores(THighScoreTable& table, const std::string& gamePath = HighScoreFile,
                    std::string_view newName = DefaultHighScoreName);
// Writes the ten entries; the old file stays whole when writing fails (ESaveError).
void SaveHighScores(const THighScoreTable& table, const std::string& gamePath = HighScoreFile);

std::string HighScoreSignature(const THighScoreTable& table);
bool HighScoresValid(const THighScoreTable& table);
// A score beats an entry when it is strictly greater than its points.
bool QualifiesForHighScore(const THighScoreTable& table, int32_t score);
// The result goes into slot 11, then the table is sorted.
void InsertHighScore(THighScoreTable& table, const std::string& playerName, int32_t score);
// Stable, best first, over all eleven slots.
void SortHighScores(THighScoreTable& table);
