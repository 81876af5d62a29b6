#pragma once
// Reading and checking a scenario file: everything is checked before
// anything runs, so a mistake anywhere is reported as a bad file at once.

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/scenario_model.h"
#include "app/scenario_reader.h"

namespace app::scenario_detail {

/// The scenario in `doc`; throws BadScenario for the first mistake found.
Scenario parse_scenario(const json& doc);

/// Reads and checks scenario text: the size bound, strict JSON (the nesting
/// limit, no repeated key) and the scenario itself. Every mistake, whatever
/// its kind, is written to `err` as one line "label[:line]: [pointer: ]problem"
/// and gives nullopt; nothing escapes.
std::optional<Scenario> read_scenario(std::string_view text, std::string_view label, std::ostream& err);

}  // namespace app::scenario_detail
