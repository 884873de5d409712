/*
 * Checks three sprite kinds (a scrolling background, a centred caption and a looping explosion)
 * that a main window's sprite engine holds as children. The fixture puts the same picture names
 * into both picture libraries at different widths: 40 in MDXImageList and 90 in MDXImageList3. A
 * test can therefore tell which library a sprite drew from by its width or by the item's address.
 * Each test sets CurrentScreen before building a sprite, because the screen decides the library.
 * It then drives the engine through MoveAll and DrawAll and reads back position, pattern and
 * depth.
 */
#include <gtest/gtest.h>

#include "app/MForm.h"
#include "game/track/CaptionSprite.h"
#include "game/track/Explosion.h"
#include "game/track/ScrollBackground.h"
#include "media/DXClass/Application.h"
#include "media/DXDraws/PictureCollection.h"
#include "tests/sprites/SpriteFixture.h"

namespace {

// A main window whose two libraries hold a few pictures made in the test; the same
// names exist in both, told apart by their sizes.
class EffectSprites : public ::testing::Test {
 protected:
  EffectSprites() : Form(Application) {
    for (auto [library, w] : {std::pair{&Form.MDXImageList->Items, 40}, {&Form.MDXImageList3->Items, 90}}) {
      MakePicture(*library, "MMBackground", w, 60, 0, 0, [](int, int) { return Rgb(0, 0, 248); });
      MakePicture(*library, "Land", w, 60, 0, 0, [](int, int) { return Rgb(0, 248, 0); });
      MakePicture(*library, "StartC", w, 30, 0, 0, [](int, int) { return Rgb(248, 0, 0); });
    }
    MakePicture(Form.MDXImageList->Items, "OptionsC", 20, 10, 0, 0, [](int, int) { return 0u; });
    // Four 45 x 20 patterns, the only copy of it, in the race library.
    MakePicture(Form.MDXImageList3->Items, "Boom", 90, 40, 45, 20, [](int, int) { return 0u; });
  }
  TSpriteEngine& Engine() { return Form.MDXSpriteEngine->Engine(); }

  TApplication Application;
  TMForm Form;
};

// The StartUp screen takes its pictures from the menu library and the Race screen from the race
// library. The lookup ignores case, so "mmbackground" finds "MMBackground".
TEST_F(EffectSprites, BackgroundIsATiledSingleCellAtZ1) {
  Form.CurrentScreen = ScreenCode::StartUp;  // program start
  auto* bg = new TScrollBackground(Form, "mmbackground");
  EXPECT_EQ(bg->Parent, &Engine());
  EXPECT_EQ(bg->Image, &Form.MDXImageList->Items.Find("MMBackground"));
  EXPECT_EQ(bg->Z(), 1);
  EXPECT_TRUE(bg->Tiled);
  EXPECT_EQ(bg->MapWidth(), 1);
  EXPECT_EQ(bg->MapHeight(), 1);
  EXPECT_EQ(bg->Cell(0, 0), 0);
  EXPECT_EQ(bg->X, 0);
  EXPECT_EQ(bg->Y, 0);
  delete bg;
  Form.CurrentScreen = ScreenCode::Race;
  bg = new TScrollBackground(Form, "Land");
  EXPECT_EQ(bg->Image, &Form.MDXImageList3->Items.Find("Land"));
  delete bg;
}

TEST_F(EffectSprites, BackgroundScrollsWithTheBoatOnlyDuringARace) {
  auto* bg = new TScrollBackground(Form, "MMBackground");
  struct {
    int32_t Screen;
    double Y, Step, NewY;
  } cases[] = {{ScreenCode::Race, 599, 5, 4},          {ScreenCode::Race, 595, 5, 600},
               {ScreenCode::Race, 600, 0.5, 0.5},      {ScreenCode::Race, 10, 2.25, 12.25},
               {ScreenCode::Race, 0, 0, 0},            {ScreenCode::MainMenu, 599, 5, 599},
               {ScreenCode::BoatChoice, 10, 5, 10},    {ScreenCode::StartUp, 10, 5, 10}};
  for (const auto& c : cases) {
    Form.CurrentScreen = c.Screen;
    Form.ScrollStep = c.Step;
    bg->Y = c.Y;
    Engine().MoveAll(1);
    EXPECT_DOUBLE_EQ(bg->Y, c.NewY) << "screen " << c.Screen << " from " << c.Y;
  }
}

// The numbers match centring on 800 x 600: (800 - 40) / 2 = 380, (600 - 30) / 2 = 285 and (800 -
// 90) / 2 = 355.
TEST_F(EffectSprites, CaptionIsCentredAndTakesItsLibraryFromTheScreen) {
  Form.CurrentScreen = ScreenCode::MainMenu;
  auto* menu = new TCaptionSprite(Form, "StartC");
  EXPECT_EQ(menu->Image, &Form.MDXImageList->Items.Find("StartC"));
  EXPECT_EQ(menu->Width, 40);
  EXPECT_EQ(menu->Height, 30);
  EXPECT_DOUBLE_EQ(menu->X, 380);
  EXPECT_DOUBLE_EQ(menu->Y, 285);
  EXPECT_EQ(menu->Z(), 3);
  EXPECT_TRUE(menu->Visible);

  Form.CurrentScreen = ScreenCode::Race;
  auto* race = new TCaptionSprite(Form, "StartC");
  EXPECT_EQ(race->Image, &Form.MDXImageList3->Items.Find("StartC"));
  EXPECT_EQ(race->Width, 90);
  EXPECT_DOUBLE_EQ(race->X, 355);
  // Switching the picture looks in the menu library whatever the screen; the size stays.
  race->SetPicture("OptionsC");
  EXPECT_EQ(race->Image, &Form.MDXImageList->Items.Find("OptionsC"));
  EXPECT_EQ(race->Width, 90);
  EXPECT_EQ(race->Height, 30);
  // "Boom" exists only in the race library, and SetPicture searches the menu library.
  EXPECT_THROW(race->SetPicture("Boom"), EPictureCollectionError);

  // A still picture: one-shot, rate 0, so moving never changes its pattern.
  race->AnimFrame = 0;
  EXPECT_FALSE(race->AnimLoop);
  EXPECT_EQ(race->AnimRate, 0);
  EXPECT_EQ(race->AnimLength, 1);
  Engine().MoveAll(3);
  EXPECT_EQ(race->PatternIndex(), 0);
}

// The explosion uses the race library whatever the screen. It advances 0.225 patterns per
// MoveAll(1) and wraps over 4 patterns. After 17 moves AnimFrame is 3.825, so the pattern is 3.
// The 18th move gives 4.05, which wraps to 0.05, so the pattern is 0. It is hidden, so DrawAll
// draws nothing.
TEST_F(EffectSprites, HiddenExplosionKeepsCountingAsAClock) {
  Form.CurrentScreen = ScreenCode::MainMenu;  // always the race library
  auto* boom = new TExplosion(Form, "Boom", 12.5, -7);
  EXPECT_EQ(boom->Image, &Form.MDXImageList3->Items.Find("Boom"));
  EXPECT_FALSE(boom->Visible);
  EXPECT_EQ(boom->Z(), 4);
  EXPECT_EQ(boom->Width, 45);
  EXPECT_EQ(boom->Height, 20);
  EXPECT_DOUBLE_EQ(boom->X, 12.5);
  EXPECT_DOUBLE_EQ(boom->Y, -7);
  EXPECT_EQ(boom->AnimLength, 4);
  EXPECT_TRUE(boom->AnimLoop);
  EXPECT_DOUBLE_EQ(boom->AnimRate, 0.225);  // 15 patterns a second at 15 ms a frame
  for (int frame = 0; frame < 17; ++frame) Engine().MoveAll(1);
  EXPECT_EQ(boom->PatternIndex(), 3);
  Engine().MoveAll(1);
  EXPECT_NEAR(boom->AnimFrame, 18 * 0.225 - 4, 1e-9);
  EXPECT_EQ(boom->PatternIndex(), 0);
  Engine().DrawAll();
  EXPECT_EQ(Engine().DrawnCount, 0);
}

// A constructor that throws leaves the engine's sprite count where it was. "StartC_" shows that a
// name must match in full, not by prefix.
TEST_F(EffectSprites, UnknownPictureRaisesAndLeavesNoSpriteBehind) {
  const int32_t before = Engine().SpriteCount;
  try {
    new TCaptionSprite(Form, "NoSuchPicture");
    FAIL();
  } catch (const EPictureCollectionError& e) {
    EXPECT_STREQ(e.what(), "Image 'NoSuchPicture' not found");
  }
  EXPECT_THROW(new TScrollBackground(Form, "Missing"), EPictureCollectionError);
  EXPECT_THROW(new TExplosion(Form, "StartC_", 0, 0), EPictureCollectionError);
  EXPECT_EQ(Engine().SpriteCount, before);
}

}  // namespace
