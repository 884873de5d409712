// The language switch of the main menu, and what a language changes: every picture with
// words and every text at once, and nothing the game plays by.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "game/language/English.h"
#include "game/language/Language.h"
#include "game/language/Russian.h"
#include "game/persist/HighScores.h"
#include "game/persist/Options.h"
#include "game/menus/Menu.h"
#include "game/replay/Recorder.h"
#include "game/track/CaptionSprite.h"
#include "media/DXDraws/PictureCollection.h"
#include "media/DXDraws/Surface.h"
#include "media/DXInput/DXInput.h"
#include "media/Platform/GameController.h"
#include "media/Platform/System.h"
#include "media/Platform/Text.h"
#include "tests/menus/MenuRig.h"

using namespace Platform;

namespace {

// What a picture's first pattern looks like as the game draws it, as one number.
size_t Drawn(const TPictureCollection& library, std::string_view name) {
  // Draws pattern 0 of the named picture at the origin of a surface of exactly its size, cleared
  // to 0 first so that uncovered pixels are the same on every call.
  const TPictureCollectionItem& item = library.Find(name);
  TDirectDrawSurface surface(item.Width(), item.Height());
  surface.Fill(0);
  item.Draw(surface, 0, 0, 0);
  // Hashes Width × Height × 2 bytes from the start of the pixel buffer, two bytes per 16-bit
  // pixel; a 100×20 picture, for example, gives 4000 bytes. The tests compare the numbers only for
  // equality.
  return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(surface.Pixels()),
                                                        size_t(item.Width()) * item.Height() * 2));
}

// A fixture over the menu rig for the language switch, which sits in button slot
// LanguageSwitchSlot of the main menu.
class Languages : public Menus {
 protected:
  TMenuButton& Switch() { return *Menu().Buttons[LanguageSwitchSlot]; }
  // The look of pictures with words and without, from both libraries.
  std::vector<size_t> Looks() {
    // The first three entries are pictures with words and the last two are without; the switch
    // test relies on this order, expecting indices 0 to 2 to differ between languages and 3 to 4
    // to match.
    return {Drawn(Form().MDXImageList->Items, "StartC"), Drawn(Form().MDXImageList->Items, "Help3"),
            Drawn(Form().MDXImageList3->Items, "LeftPanel"), Drawn(Form().MDXImageList->Items, "MMBackground"),
            Drawn(Form().MDXImageList3->Items, "Land")};
  }
};

// Left from a column button lands on the switch. Right, Down or Up then return to the button it
// came from (slot 2 here) instead of stepping on from it.
TEST_F(Languages, LeftReachesTheSwitchAndTheOtherArrowsGoBackToTheColumn) {
  FinishIntro();
  Press(VK_DOWN);
  ASSERT_EQ(Form().HotButton, 2);
  for (uint16_t back : {VK_RIGHT, VK_DOWN, VK_UP}) {
    Press(VK_LEFT);
    ASSERT_EQ(Form().HotButton, LanguageSwitchSlot) << back;
    EXPECT_TRUE(Switch().Hovered);
    EXPECT_FALSE(Menu().Buttons[2]->Hovered);
    EXPECT_EQ(PictureOf(Menu().MenuCaption), "OptionsC");  // the caption stays
    // A second Left on the switch has nowhere further to go.
    Press(VK_LEFT);
    EXPECT_EQ(Form().HotButton, LanguageSwitchSlot);
    Press(back);
    EXPECT_EQ(Form().HotButton, 2) << back;  // back where it was, without a step
    EXPECT_FALSE(Switch().Hovered);
  }
  // Right does nothing on the column, as it never did.
  Press(VK_RIGHT);
  EXPECT_EQ(Form().HotButton, 2);
}

TEST_F(Languages, AControllersStickReachesTheSwitchAndATakesIt) {
  TJoystickState pad;
  pad.Present = true;
  Form().MDXInput->Joystick.Source = [&pad] { return pad; };
  FinishIntro();
  // Each input is held for one frame and released in the next, so it counts as a single press;
  // -32767 is full deflection to the left.
  pad.X = -32767;
  Rig.Frame();
  pad.X = 0;
  Rig.Frame();
  ASSERT_EQ(Form().HotButton, LanguageSwitchSlot);
  pad.Buttons = 1u << cbA;
  Rig.Frame();
  pad.Buttons = 0;
  Rig.Frame();
  EXPECT_EQ(Form().Language.Current, TLanguage::English);
}

TEST_F(Languages, TheSwitchTurnsEveryPictureAndTextEnglishAndBackButNotTheGameData) {
  FinishIntro();
  const std::vector<size_t> russian = Looks();
  // The game-data fingerprint is taken before the switch and compared after it, so a language
  // change must leave everything the races play by untouched.
  const uint32_t fingerprint = DataFingerprint(Form());
  EXPECT_EQ(Switch().InactivePattern, 0);
  Form().Replay.Fingerprint.reset();

  Press(VK_LEFT);
  // Enter on the hot switch takes it, just as a click does.
  Rig.Type(13);  // Enter
  EXPECT_EQ(Form().Language.Current, TLanguage::English);
  const std::vector<size_t> english = Looks();
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(english[i], russian[i]) << "picture with words " << i;
  for (size_t i = 3; i < 5; ++i) EXPECT_EQ(english[i], russian[i]) << "picture without words " << i;
  EXPECT_EQ(std::string_view(Texts(Form()).Pause), "Paused");
  Rig.Frame();
  EXPECT_EQ(Switch().AnimFrame, 3);  // English in use, lit
  EXPECT_EQ(DataFingerprint(Form()), fingerprint);

  // A second Enter switches back, and every look must equal the Russian one again, so no picture
  // is left in English.
  Rig.Type(13);
  EXPECT_EQ(Form().Language.Current, TLanguage::Russian);
  EXPECT_EQ(Looks(), russian);
  EXPECT_EQ(std::string_view(Texts(Form()).Pause), Utf8ToCp1251("Пауза"));
}

// The switch answers the mouse only while it is visible. On the high-score screen it is hidden, so
// pointing at its place keeps hot button 8 and keeps the screen.
TEST_F(Languages, TheMouseFindsTheSwitchOnTheMainMenuOnly) {
  FinishIntro();
  Click(LanguageSwitchSlot);
  EXPECT_EQ(Form().Language.Current, TLanguage::English);
  Click(3);  // the high scores' panel covers the corner
  ASSERT_EQ(Form().CurrentScreen, ScreenCode::HighScores);
  EXPECT_FALSE(Switch().Visible);
  PointAt(LanguageSwitchSlot);
  Rig.Frame();
  EXPECT_EQ(Form().CurrentScreen, ScreenCode::HighScores);
  EXPECT_EQ(Form().HotButton, 8);
  Click(3);
  EXPECT_TRUE(Switch().Visible);
}

// FormDestroy writes the language file only after a choice has been made; English is stored as
// "en" followed by CR LF.
TEST_F(Languages, TheChoiceIsKeptInAFileOfItsOwnOnceMade) {
  FinishIntro();
  const std::filesystem::path file = Rig.Folder.Dir / "Data/Save/language";
  Form().FormDestroy();  // never chosen: no file, the saves as they always were
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(std::filesystem::exists(Rig.Folder.Dir / "Data/Save/options"));

  Click(LanguageSwitchSlot);
  Form().FormDestroy();
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "en\r\n");
}

// A kept "en" or "ru", with or without a line ending, wins over LC_ALL. Any other content,
// including an empty file, falls back to the locale: C and uk_UA give Russian, while en_US and
// de_DE give English.
TEST(LanguageFile, AGameStartsInTheLanguageItKeptElseInTheSystems) {
  if (!TGameFolder::DataBuilt()) GTEST_SKIP() << "the game data is not built";
  struct {
    const char* Content;  // nullptr: no file
    const char* Locale;   // LC_ALL
    TLanguage Language;
  } cases[] = {{nullptr, "C", TLanguage::Russian},          {"en\r\n", "C", TLanguage::English},
               {"ru\r\n", "en_US.UTF-8", TLanguage::Russian}, {"en", "C", TLanguage::English},
               {"de\r\n", "C", TLanguage::Russian},          {"", "C", TLanguage::Russian},
               {nullptr, "en_US.UTF-8", TLanguage::English}, {"de\r\n", "de_DE.UTF-8", TLanguage::English},
               {nullptr, "uk_UA.UTF-8", TLanguage::Russian}};
  for (const auto& c : cases) {
#ifdef _WIN32
    if (std::string_view(c.Locale) != "C") continue;  // Windows has its interface language instead
#endif
    // LC_ALL is set before the rig starts, so the start reads it, and is put back to C right
    // after, so that later cases and tests begin from the same locale.
    SetEnvironment("LC_ALL", c.Locale);
    TGameRig rig;
    if (c.Content) std::ofstream(rig.Folder.Dir / "Data/Save/language", std::ios::binary) << c.Content;
    rig.Start();
    SetEnvironment("LC_ALL", "C");
    const std::string what = std::string(c.Content ? c.Content : "no file") + ", " + c.Locale;
    EXPECT_EQ(rig.Form->Language.Current, c.Language) << what;
    // Both flags are true for English; for Russian at least one of them is false.
    EXPECT_EQ(rig.Form->Language.MenusIn && rig.Form->Language.RaceIn, c.Language == TLanguage::English) << what;
    // Only the player's choice is kept: the system's language is asked again next time.
    rig.Form->FormDestroy();
    // A case that wrote a file, even an unknown or empty one, still finds it there after
    // FormDestroy.
    EXPECT_EQ(std::filesystem::exists(rig.Folder.Dir / "Data/Save/language"), c.Content != nullptr) << what;
  }
}

// The empty, C and POSIX tags, together with the Russian, Ukrainian, Belarusian and Kazakh tags
// listed, give Russian, and any other language gives English. RU_ru, kk-KZ and be_BY.UTF-8@latin
// show that letter case, the separator and any suffix do not change the answer. ro_RO shows that a
// leading r alone is not enough.
TEST(LanguageFile, TheSystemsLocaleNamesItsLanguage) {
  struct {
    const char* Tag;
    TLanguage Language;
  } cases[] = {{"", TLanguage::Russian},           {"C", TLanguage::Russian},
               {"POSIX", TLanguage::Russian},      {"C.UTF-8", TLanguage::Russian},
               {"ru_RU.UTF-8", TLanguage::Russian}, {"ru", TLanguage::Russian},
               {"uk_UA", TLanguage::Russian},      {"be_BY.UTF-8@latin", TLanguage::Russian},
               {"kk-KZ", TLanguage::Russian},      {"RU_ru", TLanguage::Russian},
               {"en_US.UTF-8", TLanguage::English}, {"en_GB", TLanguage::English},
               {"de_DE@euro", TLanguage::English},  {"ro_RO", TLanguage::English},
               {"pt-BR", TLanguage::English}};
  for (const auto& c : cases) EXPECT_EQ(LanguageOfLocale(c.Tag), c.Language) << c.Tag;
}

TEST(LanguageFile, ANewHighScoreTableIsInTheLanguageSpokenAnOldOneStaysAsItIs) {
  if (!TGameFolder::DataBuilt()) GTEST_SKIP() << "the game data is not built";
  for (bool old : {false, true}) {
    TGameRig rig;
    std::ofstream(rig.Folder.Dir / "Data/Save/language", std::ios::binary) << "en\r\n";
    if (old) {
      THighScoreTable table;
      ResetHighScores(table);
      // The options carry this table's signature, so the saved table is accepted on load rather
      // than being replaced.
      SaveOptions(TGameOptions{}, HighScoreSignature(table));
      SaveHighScores(table);
    }
    rig.Start();
    // With "en" kept, only a newly made table takes the English default name; the table saved
    // beforehand keeps DefaultHighScoreName.
    for (int i = 1; i <= 10; ++i)
      EXPECT_EQ(rig.Form->HighScoreTable.HighScores[i].Name, old ? DefaultHighScoreName : "Johnny") << old;
  }
}

// AllTexts holds pointers to the members of TTexts, applied with ->* and .*. Every member must be
// non-empty in both languages, and every English byte must be below 0x80.
TEST(Texts, EveryLanguageSaysEveryTextTheEnglishInPlainAscii) {
  for (const TTexts* texts : {&RussianTexts, &EnglishTexts})
    for (auto text : AllTexts) EXPECT_FALSE(std::string_view(texts->*text).empty());
  for (auto text : AllTexts)
    for (char c : std::string_view(EnglishTexts.*text)) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << c;
}

}  // namespace
