// The desktop's own keys, pressed as a person presses them (pushed SDL key
// events): F1 shows the debug overlay over the frame and hides it again, F11
// puts the window in full screen and takes it out.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/window/window_driver.h"

namespace window_test {
namespace {

void press(SDL_Keycode key) {
  for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
  }
}

// Pixels of the overlay's corner (it is placed at the window's top left) that differ between two shots.
int changed_in_corner(const client::Screenshot& a, const client::Screenshot& b) {
  int changed = 0;
  for (int y = a.height - 60; y < a.height; ++y) {
    for (int x = 0; x < 240; ++x) {
      const platform::Color p = a.at(x, y), q = b.at(x, y);
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.05f) ++changed;
    }
  }
  return changed;
}

TEST(WindowKeys, F1ShowsAndHidesTheDebugOverlay) {
  WindowDriver d("MainMenu", {});
  d.frames(5);
  const client::Screenshot plain = d.screenshot();
  press(SDLK_F1);
  d.frame();
  ASSERT_TRUE(d.app().front_end().overlay().shown());
  const client::Screenshot with = d.screenshot();
  EXPECT_GT(changed_in_corner(plain, with), 2000) << "no overlay drawn; " << keep_for_failure(with, "f1_overlay");
  press(SDLK_F1);
  d.frame();
  EXPECT_FALSE(d.app().front_end().overlay().shown());
  const client::Screenshot again = d.screenshot();
  EXPECT_LT(changed_in_corner(plain, again), 50) << "the overlay stayed; " << keep_for_failure(again, "f1_hidden");
}

TEST(WindowKeys, F11TogglesFullScreen) {
  WindowDriver d("MainMenu", {});
  d.frame();
  const auto full = [&] {
    return (SDL_GetWindowFlags(d.app().front_end().window().sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  };
  ASSERT_FALSE(full());
  press(SDLK_F11);
  d.frames(2);
  EXPECT_TRUE(full());
  press(SDLK_F11);
  d.frames(2);
  EXPECT_FALSE(full());
}

}  // namespace
}  // namespace window_test
