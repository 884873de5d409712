/*
 * Drives Platform::TWindow and Platform::TEventQueue over SDL, using real windows and pushed SDL
 * events. Present takes a 16-bit picture with its row pitch in pixels and sends it only when it
 * differs from what was last sent, which PresentCount lets the tests count. ReadBack returns what
 * the window shows. Invalidate, Show and full-screen changes make the next Present send even an
 * unchanged picture again. The event queue turns the first finger into left-button mouse events
 * and drops the rest of the touch input.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/Platform/Events.h"
#include "media/Platform/Window.h"

TEST(Window, FixedClientAreaWithItsCaption) {
  Platform::TWindow window("Sprayrush", 800, 600);
  EXPECT_EQ(window.ClientWidth(), 800);
  EXPECT_EQ(window.ClientHeight(), 600);
  EXPECT_EQ(window.Caption(), "Sprayrush");
  EXPECT_FALSE(window.Resizable());
  EXPECT_FALSE(window.Visible());  // until the message loop shows it
  std::vector<uint16_t> picture(800 * 600, 0xF800);
  window.Present(picture.data(), 800, 800, 600);
  // A null picture is passed as well; the test only needs the call to return.
  window.Present(nullptr, 800, 800, 600);
}

// ShowCursor returns the counter after its change, starting at zero: each false lowers it by one
// and each true raises it by one.
TEST(Window, CursorCounterShowsFromZeroUp) {
  Platform::TWindow window("Sprayrush", 64, 64);
  EXPECT_EQ(window.ShowCursor(false), -1);
  EXPECT_EQ(window.ShowCursor(false), -2);
  EXPECT_EQ(window.ShowCursor(true), -1);
  EXPECT_EQ(window.ShowCursor(true), 0);
  EXPECT_EQ(window.ShowCursor(true), 1);
}

// A still picture is sent once; any pixel inside it that changes is sent, the padding
// at the end of its rows is not part of it.
TEST(Window, PresentsAPictureOnlyWhenItDiffersFromTheOneOnScreen) {
  Platform::TWindow window("Sprayrush", 800, 600);
  // A pitch of 804 leaves four padding pixels after the 800 of each row, so index Pitch * 300 +
  // 802 lies in padding.
  constexpr int Pitch = 804;
  std::vector<uint16_t> picture(Pitch * 600, 0x1234);
  struct TStep {
    const char* What;
    int Index;  // pixel to change, -1 none
    bool Presented;
  };
  const TStep steps[] = {
      {"first picture", -1, true},
      {"same again", -1, false},
      {"last pixel", Pitch * 599 + 799, true},
      {"same again", -1, false},
      {"first pixel", 0, true},
      {"row padding only", Pitch * 300 + 802, false},
      {"a middle pixel", Pitch * 300 + 400, true},
  };
  uint64_t count = window.PresentCount();
  for (const TStep& step : steps) {
    // XOR with 0x0021 always changes the pixel's value, so each marked step really differs from
    // the last picture.
    if (step.Index >= 0) picture[step.Index] ^= 0x0021;
    window.Present(picture.data(), Pitch, 800, 600);
    EXPECT_EQ(window.PresentCount() - count, step.Presented ? 1u : 0u) << step.What;
    count = window.PresentCount();
  }
}

// Only the parts that changed are sent; whatever they are, the window then shows the
// whole new picture.
TEST(Window, APartlyChangedPictureArrivesWhole) {
  Platform::TWindow window("Sprayrush", 800, 600);
  // Each pixel gets x * 7 + y * 13, so neighbouring pixels differ and a rectangle sent to the
  // wrong place would show in the read-back rows.
  constexpr int Pitch = 808;
  std::vector<uint16_t> picture(Pitch * 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < Pitch; ++x) picture[size_t(y) * Pitch + x] = uint16_t(x * 7 + y * 13);
  struct TChange {
    const char* What;
    int Left, Top, Right, Bottom;  // rectangles of changed pixels, two at most
    int Left2 = 0, Top2 = 0, Right2 = 0, Bottom2 = 0;
  };
  // Right and bottom are exclusive, so 799, 599, 800, 600 is the single last pixel; the second
  // rectangle defaults to zero size and changes nothing.
  const TChange changes[] = {
      {"the river", 177, 0, 609, 600},
      {"a corner pixel", 799, 599, 800, 600},
      {"the first pixel", 0, 0, 1, 1},
      {"a number on the left and the needle on the right", 28, 263, 95, 285, 700, 540, 790, 600},
      {"the river and a clock digit", 177, 0, 609, 600, 64, 263, 90, 285},
      {"one band edge", 31, 100, 33, 101},
      {"a whole row", 0, 300, 800, 301},
  };
  std::vector<uint16_t> shown;
  window.Present(picture.data(), Pitch, 800, 600);
  // step grows after every change, so an area changed twice, like the river, takes a new value
  // each time.
  uint16_t step = 1;
  for (const TChange& c : changes) {
    auto change = [&](int l, int t, int r, int b) {
      for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) picture[size_t(y) * Pitch + x] += step;
    };
    change(c.Left, c.Top, c.Right, c.Bottom);
    change(c.Left2, c.Top2, c.Right2, c.Bottom2);
    ++step;
    const uint64_t before = window.PresentCount();
    window.Present(picture.data(), Pitch, 800, 600);
    EXPECT_EQ(window.PresentCount() - before, 1u) << c.What;
    ASSERT_TRUE(window.ReadBack(shown)) << c.What;
    // ReadBack packs rows at the 800-pixel width, so row y starts at y * 800 there but at y *
    // Pitch in the picture.
    for (int y = 0; y < 600; ++y)
      ASSERT_TRUE(std::equal(shown.begin() + y * 800, shown.begin() + (y + 1) * 800,
                             picture.begin() + size_t(y) * Pitch))
          << c.What << ", row " << y;
  }
}

// Whatever spoils the picture on screen makes the same picture go out once more.
TEST(Window, AnUnchangedPictureIsPaintedAgainWhenTheWindowLostIt) {
  Platform::TWindow window("Sprayrush", 800, 600);
  std::vector<uint16_t> picture(800 * 600, 0x07E0);
  // Each call presents the same picture twice, and the second must send nothing, so a result of 1
  // means exactly one repaint.
  auto presents = [&] {
    const uint64_t before = window.PresentCount();
    window.Present(picture.data(), 800, 800, 600);
    window.Present(picture.data(), 800, 800, 600);
    return window.PresentCount() - before;
  };
  ASSERT_EQ(presents(), 1u);
  window.Invalidate();
  EXPECT_EQ(presents(), 1u) << "invalidated";
  window.Show();
  EXPECT_EQ(presents(), 1u) << "shown";
  ASSERT_TRUE(window.SetFullScreen(true));
  EXPECT_EQ(presents(), 1u) << "full screen";
  ASSERT_TRUE(window.SetFullScreen(false));
  EXPECT_EQ(presents(), 1u) << "windowed";
  EXPECT_EQ(presents(), 0u) << "nothing happened";
}

// One finger points and clicks as the left button; a second finger, and the mouse SDL makes
// up from a touch, click nothing, so a tap is one click.
TEST(Window, AFingerIsTheLeftButtonAndClicksOnce) {
  Platform::TWindow window("Sprayrush", 800, 600);
  // Events queued while the window was created are pumped and dropped, so only the pushed ones are
  // polled.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // Touch coordinates are fractions of the window: 0.5, 0.25 in an 800 by 600 window becomes 400,
  // 150.
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.windowID = window.Id();
    SDL_PushEvent(&e);
  };
  // SDL_TOUCH_MOUSEID marks the mouse events SDL derives from touch.
  auto madeUpMouse = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.windowID = window.Id();
    SDL_PushEvent(&e);
  };
  finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
  madeUpMouse(SDL_MOUSEBUTTONDOWN);
  finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
  finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
  finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f);
  finger(SDL_FINGERUP, 8, 0.8f, 0.8f);
  finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
  madeUpMouse(SDL_MOUSEBUTTONUP);
  Platform::TEventQueue queue;
  std::vector<std::string> seen;
  Platform::TEvent event;
  while (queue.Poll(event)) {
    using Platform::TEventKind;
    if (event.Kind != TEventKind::MouseMove && event.Kind != TEventKind::MouseDown && event.Kind != TEventKind::MouseUp)
      continue;
    const char* kind = event.Kind == TEventKind::MouseMove ? "move" : event.Kind == TEventKind::MouseDown ? "down" : "up";
    seen.push_back(std::string(kind) + " " + std::to_string(event.X) + "," + std::to_string(event.Y) + " " +
                   std::to_string(event.Button));
  }
  // Finger 7 first moves the pointer and then presses button 1. Its motion is a move with no
  // button, and its lift releases at 200, 300. Finger 8 and the made-up mouse events add nothing.
  const std::vector<std::string> expected = {"move 400,150 0", "down 400,150 1", "move 200,300 0", "up 200,300 1"};
  EXPECT_EQ(seen, expected);
}
