// The game's own tour on the real content: it walks the front end and every
// level, at any of the frame times a phone runs at, and a replay with the
// same seed prints the same timeline.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/game_components.h"
#include "app/tour.h"
#include "app/tour_playthroughs.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

std::string playthrough_dir() { return std::string(HAUNTED_SCENARIO_DIR) + "/playthroughs"; }

struct TourRun {
  int result = -1;
  std::string timeline;
};

TourRun run_game_tour(std::uint64_t seed, double frame_time = 0.02) {
  app::register_all_components();
  runtime::WorldConfig config;
  config.content_dir = HAUNTED_CONTENT_DIR;
  config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
  config.seed = seed;
  config.frame_time = frame_time;
  std::string error;
  EXPECT_TRUE(config.settings.read(std::string(HAUNTED_CONTENT_DIR) + "/settings.json", &error)) << error;
  runtime::World world(std::move(config));
  std::ostringstream out;
  TourRun run;
  run.result = app::Tour(world, out).run(app::default_tour(app::find_playthroughs(playthrough_dir())));
  run.timeline = out.str();
  return run;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The part of the timeline from level `level`'s opening to the next scene.
std::string level_part(const std::string& t, int level) {
  const std::string opened = "GamePlay        " + std::to_string(level) + "   scene GamePlay opened";
  const auto from = t.find(opened);
  if (from == std::string::npos) return {};
  const auto to = t.find(" opened\n", from + opened.size());
  return t.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

TEST(GameTour, PlaysEveryLevelFromTheMenusAndTheWonOnesByInput) {
  const TourRun run = run_game_tour(1);
  EXPECT_EQ(run.result, 0) << run.timeline;
  const std::string& t = run.timeline;
  EXPECT_EQ(t.rfind("Haunted House, headless tour from scene Splash. Columns: ", 0), 0u) << t;

  // The menus are clicked, not called.
  for (const char* click : {"tour: clicking Canvas/MoreGames", "tour: clicking Canvas/RateUs",
                            "tour: clicking Canvas/Play", "tour: clicking Canvas/Levels/Level0"}) {
    EXPECT_EQ(count(t, click), 1u) << click << "\n" << t;
  }
  EXPECT_EQ(count(t, "tour: calling MenuManager"), 0u) << t;
  EXPECT_EQ(count(t, "opened address: https://"), 2u) << t;
  EXPECT_NE(t.find("loading progress bar at 1.00"), std::string::npos) << t;
  EXPECT_EQ(t.find("MissingReference"), std::string::npos) << t;

  // The levels the shipped playthroughs win are played by them, with no
  // game operation called; every other level says why its win is called.
  const app::Playthroughs found = app::find_playthroughs(playthrough_dir());
  EXPECT_TRUE(found.notes.empty()) << found.notes.front();
  std::set<int> by_input;
  for (const auto& [level, p] : found.by_level) by_input.insert(level);
  // Every level now has a winning playthrough: losing one must show here.
  for (int level = 0; level <= 9; ++level)
    EXPECT_EQ(by_input.count(level), 1u) << "no playthrough wins level " << level;
  for (int level = 0; level <= 9; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string part = level_part(t, level);
    ASSERT_FALSE(part.empty()) << t;
    EXPECT_EQ(count(part, "UIManager.winPanel shown"), 1u) << part;
    if (by_input.count(level) != 0) {
      EXPECT_EQ(count(part, "playing " + found.by_level.at(level).name + " by input"), 1u) << part;
      EXPECT_EQ(count(part, "tour: calling"), 0u) << part;
    } else {
      EXPECT_EQ(count(part, "won by calling GameManager.gameWinPanel"), 1u) << part;
      EXPECT_EQ(count(part, "tour: calling GameManager.gameWinPanel()"), 1u) << part;
      EXPECT_EQ(count(part, "tour: calling"), 1u) << part;
    }
  }
  EXPECT_NE(t.find("levels played: 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,"), std::string::npos) << t;
  // Winning level 0 stores level 1, but level 0 is on screen until the reload.
  EXPECT_NE(t.find("GamePlay        0   GameManager.loading shown"), std::string::npos) << t;
  EXPECT_NE(t.find("MainMenu        -   tour: done after"), std::string::npos) << t;

  // The closing table: a row per level, in order, each won, with its time,
  // frames and ad requests adding up to the run's.
  const auto table = t.find("\nlevel  result");
  ASSERT_NE(table, std::string::npos) << t;
  std::istringstream rows(t.substr(table + 1));
  std::string line;
  std::getline(rows, line);
  EXPECT_NE(line.find("game time"), std::string::npos) << line;
  const std::regex row(
      R"(([0-9]) +(won) +(by input \(([^)]+)\)|by calling GameManager\.gameWinPanel) +([0-9.]+)s +([0-9]+) +([0-9]+))");
  int level = 0;
  std::size_t level_ads = 0;
  for (; std::getline(rows, line); ++level) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, row)) << line;
    EXPECT_EQ(std::stoi(m[1]), level);
    EXPECT_EQ(m[4].matched, by_input.count(level) != 0) << line;
    if (m[4].matched) {
      EXPECT_EQ(m[4].str(), found.by_level.at(level).name);
    }
    EXPECT_GT(std::stod(m[5]), 1.0) << line;
    EXPECT_GT(std::stoi(m[6]), 50) << line;
    EXPECT_EQ(std::stoul(m[7]), count(level_part(t, level), "ad request: ")) << line;
    level_ads += std::stoul(m[7]);
  }
  EXPECT_EQ(level, 10) << t;
  // Outside the levels: the splash's initialise and the menu's play.
  EXPECT_EQ(level_ads + 2, count(t, "ad request: ")) << t;
  EXPECT_EQ(count(t, "ad request: initialise"), 1u) << t;
}

// A phone's frame time varies: every playthrough wins its level by input at
// each fixed frame time from a fast phone's to a slow one's.
class GameTourAtFrameTime : public ::testing::TestWithParam<double> {};

TEST_P(GameTourAtFrameTime, WinsEveryLevelByItsPlaythrough) {
  const TourRun run = run_game_tour(1, GetParam());
  EXPECT_EQ(run.result, 0) << run.timeline;
  const std::string& t = run.timeline;
  const app::Playthroughs found = app::find_playthroughs(playthrough_dir());
  for (const auto& [level, p] : found.by_level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string part = level_part(t, level);
    EXPECT_EQ(count(part, "playing " + p.name + " by input"), 1u) << part;
    EXPECT_EQ(count(part, "UIManager.winPanel shown"), 1u) << part;
    EXPECT_EQ(count(part, "tour: calling"), 0u) << part;
  }
  EXPECT_NE(t.find("levels played: 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,"), std::string::npos) << t;
  EXPECT_NE(t.find("MainMenu        -   tour: done after"), std::string::npos) << t;
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, GameTourAtFrameTime, ::testing::Values(0.01, 0.0166, 0.02, 0.033, 0.05),
                         [](const auto& p) {
                           char name[32];
                           std::snprintf(name, sizeof name, "seconds_%g", p.param);
                           std::replace(name, name + sizeof name, '.', '_');
                           return std::string(name);
                         });

TEST(GameTour, ReplaysExactlyWithTheSameSeed) {
  const TourRun first = run_game_tour(7);
  const TourRun second = run_game_tour(7);
  EXPECT_EQ(first.result, 0);
  EXPECT_EQ(first.timeline, second.timeline);
}

}  // namespace
