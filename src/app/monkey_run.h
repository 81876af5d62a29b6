#pragma once
// One monkey run: the game played by MonkeyHands for a stretch of game time,
// restarted now and then on the same preference store (as a person closes
// the app and opens it again), and watched after every frame (the checks of
// monkey_checks.h, the frame watchdog). It stops at the first finding.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app/monkey_allowlist.h"
#include "app/monkey_hands.h"
#include "app/monkey_watchdog.h"
#include "runtime/settings_file.h"

namespace runtime {
class World;
}

namespace app {

struct MonkeyPlan {
  std::filesystem::path content_dir = "content";
  runtime::SettingsFile settings;
  std::string scene = "GamePlay";
  /// Written as the level being played (and unlocked at least) before the first scene opens.
  std::optional<int> level;
  double seconds = 30.0;  // of game time (unscaled)
  std::uint64_t seed = 1;
  double frame_time = 0.02;
  /// A real file: the store is reopened on restarts and checked at the end.
  std::filesystem::path store;
  Allowlist allowed;
  std::chrono::milliseconds frame_budget{10000};
  /// The resident growth allowed past the size after warming up; none: not checked.
  std::optional<std::size_t> memory_limit;
  double restarts_per_minute = 1.0;
  FrameWatchdog::OnHang on_hang;  // default: print and exit
  /// Called after each frame (tests bring faults in through it).
  std::function<void(runtime::World&, std::uint64_t frame)> after_frame;
};

struct MonkeyResult {
  std::string finding;  // empty: none
  std::string where;    // the scene and frame of the finding
  std::uint64_t frames = 0;
  double game_seconds = 0.0;
  double wall_seconds = 0.0;
  std::uint64_t restarts = 0;
  std::uint64_t scene_changes = 0;
  std::set<std::string> scenes;
  HandsTally tally;
  std::uint64_t digest = 0;
  std::optional<int> unlocked_first;
  std::optional<int> unlocked_last;
  std::size_t memory_first = 0, memory_baseline = 0, memory_last = 0, memory_peak = 0;
  std::chrono::nanoseconds longest_frame{0};
  std::string longest_frame_was;  // "frame N of scene 'S'"
};

/// Plays the plan. A scene that cannot be opened is a finding.
MonkeyResult play_monkey(const MonkeyPlan& plan);

}  // namespace app
