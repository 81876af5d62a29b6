#pragma once
// Checking a scenario's expectations against a live world.

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "app/scenario_model.h"

namespace runtime {
class World;
}

namespace app::scenario_detail {

struct Verdict {
  bool ok = false;
  std::string expected;
  std::string got;
  std::string error;  // set when the expectation could not be evaluated at all
};

/// How far the ad requests and log lines had got when a mark step ran;
/// expectations "since" the mark count from there.
struct Mark {
  std::size_t ads = 0;
  std::uint64_t log_lines = 0;  // lines written before the mark, as numbered by the log
};

using Marks = std::map<std::string, Mark, std::less<>>;

/// Checks `e` against `world` as it is now.
Verdict evaluate(runtime::World& world, const Marks& marks, const Expectation& e);

}  // namespace app::scenario_detail
