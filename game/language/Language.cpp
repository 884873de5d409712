/*
 * Picks the game's language, keeps the player's choice, and swaps word-carrying pictures into the
 * game's libraries. A fixed table maps each TLanguage to its code and its texts. StartLanguage
 * settles the language from the command line, file, installer marker or locale. It then calls
 * ApplyLanguagePictures, which reads the language's own libraries and swaps their pixels into the
 * game's. SetLanguage first swaps the game's originals back (TakeOut), then applies the new
 * language. The In flags record which libraries are currently swapped.
 */
#include "game/language/Language.h"

#include <iterator>

#include "app/MForm.h"
#include "game/language/English.h"
#include "game/language/Russian.h"
#include "game/persist/HighScores.h"
#include "game/persist/SaveFile.h"
#include "game/persist/TextLines.h"
#include "media/DXDraws/PictureCollection.h"
#include "media/Platform/Paths.h"
#include "media/Platform/System.h"

namespace {

// One table row: the short code written to the language file and the texts of that language.
struct TLanguageInfo {
  std::string_view Code;
  const TTexts* Texts;
};

// By TLanguage; Russian, the game's own, has no pictures of its own.
constexpr TLanguageInfo Languages[] = {
    {"ru", &RussianTexts},
    {"en", &EnglishTexts},
};

// Indexes by the enum's value, so the rows of Languages must stay in the order of TLanguage's
// enumerators.
const TLanguageInfo& Info(TLanguage language) { return Languages[size_t(language)]; }

// Trades the pictures of the language in use into one game library, reading them first.
void BringIn(TMForm& form, std::unique_ptr<TDXImageList>& own, bool& in, TDXImageList& game,
             std::string_view library) {
  // A library not loaded yet gets them when it is.
  if (in || game.Items.Count() == 0) return;
  // Each language library is read only once, then kept, so that TakeOut can swap the game's
  // original pixels back from it.
  if (!own) {
    own = std::make_unique<TDXImageList>(form.MDXDraw.get());
    own->Items.KeepPictures = false;
    // For English and Res1 this reads Data\Res\en\Res1.dxg.
    own->LoadFromFile("Data\\Res\\" + std::string(LanguageCode(form.Language.Current)) + "\\" +
                      std::string(library) + ".dxg");
  }
  // After the swap, the game library holds the language's pixels and own holds the game's
  // originals, so a second swap restores them.
  game.Items.SwapPixels(own->Items);
  in = true;
}

// The game's libraries get their own pictures back; the language's are let go.
void TakeOut(TMForm& form) {
  // Only libraries whose flag is set are swapped back; a library never traded keeps its pixels
  // untouched.
  TLanguageState& s = form.Language;
  if (s.MenusIn) form.MDXImageList->Items.SwapPixels(s.Menus->Items);
  if (s.RaceIn) form.MDXImageList3->Items.SwapPixels(s.Race->Items);
  s.MenusIn = s.RaceIn = false;
  s.Menus.reset();
  s.Race.reset();
}

}  // namespace

// Defined here, where TDXImageList is complete, so the unique_ptr members can be destroyed.
TLanguageState::TLanguageState() = default;
TLanguageState::~TLanguageState() = default;

std::string_view LanguageCode(TLanguage language) { return Info(language).Code; }

// Linear search of the table; the index found becomes the TLanguage, and an unknown code such as
// "de" gives none.
std::optional<TLanguage> LanguageOfCode(std::string_view code) {
  for (size_t i = 0; i < std::size(Languages); ++i)
    if (Languages[i].Code == code) return TLanguage(i);
  return std::nullopt;
}

const TTexts& TextsOf(TLanguage language) { return *Info(language).Texts; }

const TTexts& Texts(const TMForm& form) { return TextsOf(form.Language.Current); }

// Only the first line is read, and it must be a known code exactly.
std::optional<TLanguage> LoadLanguage(const std::string& gamePath) {
  if (!FileReadable(gamePath)) return std::nullopt;
  const auto lines = ReadTextLines(gamePath, 1);
  if (!lines) return std::nullopt;
  return LanguageOfCode((*lines)[0]);
}

std::optional<TLanguage> InstallerLanguage() {
  const std::string marker(Platform::InstalledMarker);
  if (!FileReadable(marker)) return std::nullopt;
  // An older installer's marker has its one line: no language.
  const auto lines = ReadTextLines(marker, 2);
  if (!lines) return std::nullopt;
  constexpr std::string_view key = "language=";
  const std::string& line = (*lines)[1];
  // rfind at position 0 is a prefix test; "language=en" leaves "en", which maps to English.
  if (line.rfind(key, 0) != 0) return std::nullopt;
  return LanguageOfCode(std::string_view(line).substr(key.size()));
}

// Example: "en_US.UTF-8" is cut at "_" to "en", giving English; "RU-ru" lowers to "ru", giving
// Russian. A tag with no separator is kept whole.
TLanguage LanguageOfLocale(std::string_view tag) {
  // "ll", then "_CC", "-CC", ".charset" or "@modifier"; "C" and "POSIX" name no language.
  const std::string_view language = tag.substr(0, tag.find_first_of("_-.@"));
  std::string lower;
  // Lowercases ASCII by hand, without depending on the C locale.
  for (char c : language) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower.empty() || lower == "c" || lower == "posix") return TLanguage::Russian;
  for (std::string_view reads : {"ru", "uk", "be", "kk"})
    if (lower == reads) return TLanguage::Russian;
  return TLanguage::English;
}

// Writes the single code line; the atomic write leaves the old file in place if it fails.
void SaveLanguage(TLanguage language, const std::string& gamePath) {
  std::string text;
  AppendLine(text, LanguageCode(language));
  WriteFileAtomically(gamePath, text);
}

// The switch's pictures load in every language. A language already set by SetLanguage before start
// (Chosen) skips the lookup.
void StartLanguage(TMForm& form) {
  TLanguageState& s = form.Language;
  s.Shared = std::make_unique<TDXImageList>(form.MDXDraw.get());
  s.Shared->Items.KeepPictures = false;
  s.Shared->Items.SizesOnly = form.LogicOnly;
  s.Shared->LoadFromFile("Data\\Res\\Languages.dxg");
  if (!s.Chosen) {
    std::optional<TLanguage> language = LoadLanguage();
    if (!language) language = InstallerLanguage();
    if (!language) {
      const auto tags = Platform::PreferredLanguages();
      // An empty list of system languages passes "", which LanguageOfLocale maps to Russian.
      language = LanguageOfLocale(tags.empty() ? "" : tags.front());
    }
    s.Current = *language;
  }
  ApplyLanguagePictures(form);
}

// Russian uses the game's own pictures, so nothing is swapped for it.
void ApplyLanguagePictures(TMForm& form) {
  TLanguageState& s = form.Language;
  // A re-play of the logic alone draws nothing a language changes.
  if (s.Current == TLanguage::Russian || form.LogicOnly) return;
  // Res1 goes into the menus' library and Res3 into the race library; each call does nothing if
  // its library is already swapped or not loaded yet.
  BringIn(form, s.Menus, s.MenusIn, *form.MDXImageList, "Res1");
  BringIn(form, s.Race, s.RaceIn, *form.MDXImageList3, "Res3");
}

// Chosen is set even when the language does not change, so the choice is still saved.
void SetLanguage(TMForm& form, TLanguage language) {
  form.Language.Chosen = true;
  if (language == form.Language.Current) return;
  // The game's originals must be back before Current changes, because the swap-in builds its file
  // path from Current.
  TakeOut(form);
  form.Language.Current = language;
  ApplyLanguagePictures(form);
}

// Wraps round the table: English (1) gives (1 + 1) % 2 = 0, Russian.
TLanguage NextLanguage(TLanguage language) { return TLanguage((size_t(language) + 1) % std::size(Languages)); }
