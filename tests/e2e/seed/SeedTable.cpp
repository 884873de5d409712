// e2e_seed_table FOLDER [LANGUAGE]: writes a high-score table and options into
// FOLDER/Data/Save as the game itself would (in Russian, or the language coded), whose last
// entry is -1 points, so that any finished game makes the table (a scenario that only waits
// for game over scores nothing).
#include <filesystem>
#include <iostream>

#include "game/language/Language.h"
#include "game/persist/HighScores.h"
#include "game/persist/Options.h"

int main(int argc, char** argv) {
  const auto language = LanguageOfCode(argc == 3 ? argv[2] : "ru");
  if ((argc != 2 && argc != 3) || !language) {
    std::cerr << "usage: e2e_seed_table FOLDER [en|ru]\n";
    return 2;
  }
  std::filesystem::current_path(argv[1]);
  THighScoreTable table;
  ResetHighScores(table, TextsOf(*language).DefaultName);
  table.HighScores[10] = {"Nobody", -1, 0, 0};
  SaveOptions(TGameOptions{}, HighScoreSignature(table));
  SaveHighScores(table);
  return 0;
}
