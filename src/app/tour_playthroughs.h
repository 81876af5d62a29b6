#pragma once
// The levels the tour plays by input. Their moves are not written twice: the
// tour replays the playthrough scenarios that win a level in CI (the files
// under tests/scenarios/playthroughs/), from the moment the level opens.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/tour.h"

namespace app {

namespace scenario_detail {
struct Scenario;
}

struct LevelPlaythrough {
  int level = 0;
  std::string name;  // the file's name, as the timeline shows it
  std::shared_ptr<const scenario_detail::Scenario> scenario;
};

struct Playthroughs {
  std::map<int, LevelPlaythrough> by_level;
  /// Files looked at and not used, and why (said at the start of the tour).
  std::vector<std::string> notes;
};

/// The winning playthroughs in `dir`, one per level: a scenario is one when
/// it opens GamePlay with "CurrentLevel" set, waits for or checks the win panel shown and
/// only plays inputs (no calls, no objects switched, no preferences written,
/// no scene loaded, no time scale set). Of several for a level, the first by
/// name. A missing folder gives none.
Playthroughs find_playthroughs(const std::filesystem::path& dir);

namespace tour {

/// Plays the level by the playthrough's input steps, one after another, with
/// the timeline caught up after each. Its `expect` steps are left out: they
/// count from a fresh world (ads, log lines) and are the scenario tests'
/// business; its `until` steps are kept, and one that times out fails.
TourStep play_by_input(LevelPlaythrough playthrough);

}  // namespace tour

}  // namespace app
