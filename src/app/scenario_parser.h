#pragma once
// Reading and checking a scenario file: everything is checked before
// anything runs, so a mistake anywhere is reported as a bad file at once.

#include <cstddef>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/scenario_model.h"

namespace app::scenario_detail {

/// Thrown by parse_scenario: what is wrong, and where (a JSON pointer).
struct BadScenario {
  std::string pointer;
  std::string problem;
};

/// The scenario in `doc`; throws BadScenario for the first mistake found.
Scenario parse_scenario(const json& doc);

/// Reads and checks scenario text: the size and nesting bounds, the JSON and
/// the scenario itself. Every mistake, whatever its kind, is written to `err`
/// as one line "label[:line]: problem" and gives nullopt; nothing escapes.
std::optional<Scenario> read_scenario(std::string_view text, std::string_view label, std::ostream& err);

/// Copying, comparing and printing JSON values recurse, so a file nested a
/// million deep would overflow the stack long after it parsed. This finds the
/// first bracket that goes too deep, before anything is parsed.
std::optional<std::size_t> too_deep(std::string_view text, int limit);

/// The line of `text` that a JSON parse error at `byte` points at.
int json_error_line(std::string_view text, std::size_t byte);

}  // namespace app::scenario_detail
