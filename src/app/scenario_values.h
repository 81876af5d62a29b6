#pragma once
// Printing and comparing the JSON values that scenarios expect and find.

#include <nlohmann/json.hpp>
#include <string>

namespace app::scenario_detail {

/// A number as reports print it: at most six significant digits.
std::string format_number(double v);

/// A JSON value as a reader wants to see it: floats shortened, arrays spaced.
/// Game strings need not be valid UTF-8 (a text cut inside a character); the
/// bad bytes show as U+FFFD instead of ending the run.
std::string show(const nlohmann::json& j);

/// Equality with numbers compared within `tolerance`, also inside arrays and objects.
bool same(const nlohmann::json& expected, const nlohmann::json& got, double tolerance);

}  // namespace app::scenario_detail
