/*
 * Turns JSON values into short report text and compares an expected value with a found one. Both
 * walk arrays and objects by calling themselves on each element, so a number deep inside is
 * shortened or compared just like a bare one.
 */
#include "app/scenario_values.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

namespace app::scenario_detail {

using nlohmann::json;

std::string format_number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

std::string show(const json& j) {
  constexpr auto replace = json::error_handler_t::replace;
  if (j.is_number_float()) return format_number(j.get<double>());
  if (j.is_array()) {
    std::string out = "[";
    for (std::size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + show(j[i]);
    return out + "]";
  }
  if (j.is_object()) {
    std::string out = "{";
    bool first = true;
    for (const auto& [k, v] : j.items()) {
      out += (first ? "" : ", ") + json(k).dump(-1, ' ', false, replace) + ": " + show(v);
      first = false;
    }
    return out + "}";
  }
  return j.dump(-1, ' ', false, replace);
}

bool same(const json& expected, const json& got, double tolerance) {
  if (expected.is_number() && got.is_number()) {
    // Integers and floats both become doubles here, so 3 matches 3.0. The bound is inclusive: a
    // tolerance of 0 still accepts equal values, while NaN matches nothing.
    return std::fabs(expected.get<double>() - got.get<double>()) <= tolerance;
  }
  if (expected.is_array() && got.is_array()) {
    if (expected.size() != got.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (!same(expected[i], got[i], tolerance)) return false;
    }
    return true;
  }
  if (expected.is_object() && got.is_object()) {
    // With equal sizes, finding each expected key in `got` also rules out extra keys there.
    if (expected.size() != got.size()) return false;
    for (const auto& [k, v] : expected.items()) {
      if (!got.contains(k) || !same(v, got[k], tolerance)) return false;
    }
    return true;
  }
  return expected == got;
}

}  // namespace app::scenario_detail
