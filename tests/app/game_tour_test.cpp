// The game's own tour on the real content: it walks the front end and two
// levels, and a replay with the same seed prints the same timeline.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/game_components.h"
#include "app/tour.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

struct TourRun {
  int result = -1;
  std::string timeline;
};

TourRun run_game_tour(std::uint64_t seed) {
  app::register_all_components();
  runtime::WorldConfig config;
  config.content_dir = HAUNTED_CONTENT_DIR;
  config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
  config.seed = seed;
  std::string error;
  EXPECT_TRUE(config.settings.read(std::string(HAUNTED_CONTENT_DIR) + "/settings.json", &error)) << error;
  runtime::World world(std::move(config));
  std::ostringstream out;
  TourRun run;
  run.result = app::Tour(world, out).run(app::default_tour());
  run.timeline = out.str();
  return run;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(GameTour, WalksTheFrontEndAndTwoLevelsWithTheirAdRequests) {
  const TourRun run = run_game_tour(1);
  EXPECT_EQ(run.result, 0) << run.timeline;
  const std::string& t = run.timeline;
  EXPECT_EQ(count(t, "ad request: initialise"), 1u) << t;
  // Menu play, and one for each completed level.
  EXPECT_EQ(count(t, "ad request: interstitial"), 3u) << t;
  EXPECT_EQ(count(t, "opened address: https://"), 2u) << t;
  EXPECT_NE(t.find("loading progress bar at 1.00"), std::string::npos) << t;
  EXPECT_NE(t.find("GameManager.story shown"), std::string::npos) << t;
  EXPECT_EQ(count(t, "GameManager.player switched on"), 2u) << t;
  EXPECT_EQ(count(t, "UIManager.winPanel shown"), 2u) << t;
  EXPECT_EQ(t.find("MissingReference"), std::string::npos) << t;
  EXPECT_NE(t.find("levels played: 0, 1"), std::string::npos) << t;
  EXPECT_EQ(t.rfind("Haunted House, headless tour from scene Splash. Columns: ", 0), 0u) << t;
  // Winning level 0 stores level 1, but level 0 is on screen until the reload.
  EXPECT_NE(t.find("GamePlay        0   GameManager.loading shown"), std::string::npos) << t;
  EXPECT_NE(t.find("GamePlay        1   scene GamePlay opened"), std::string::npos) << t;
}

TEST(GameTour, ReplaysExactlyWithTheSameSeed) {
  const TourRun first = run_game_tour(7);
  const TourRun second = run_game_tour(7);
  EXPECT_EQ(first.result, 0);
  EXPECT_EQ(first.timeline, second.timeline);
}

}  // namespace
