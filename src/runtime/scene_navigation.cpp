/*
 * Turns a scene's JSON navigation settings into bake settings by way of one table that ties each
 * key to a float member and its permitted range. Each entry of the object is looked up, read,
 * range-checked and stored in a local copy, which reaches the caller only once the whole object
 * has passed. A failure leaves as a FieldError and the caller's settings stay as they were.
 */
#include "runtime/scene_navigation.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/field_codec.h"

namespace runtime {

namespace {

using platform::FieldError;

struct SettingKey {
  std::string_view name;
  float NavBakeSettings::*member;
  // The bake divides lengths by the cell sizes and squares region sizes into
  // ints: these bounds keep every such figure well inside an int.
  float low;
  float high;
  std::string_view bounds;  // the range as the message states it
};

constexpr float kMaxLength = 10000.0f;

// The bounds text is not derived from the numbers, so change both together. Keep the array size
// equal to the rows: a spare entry would have an empty name and a null member pointer.
constexpr std::array<SettingKey, 12> kKeys{{
    {"cellSize", &NavBakeSettings::cell_size, 0.001f, kMaxLength, "from 0.001 to 10000 units"},
    {"cellHeight", &NavBakeSettings::cell_height, 0.001f, kMaxLength, "from 0.001 to 10000 units"},
    {"agentHeight", &NavBakeSettings::agent_height, 0.001f, kMaxLength, "from 0.001 to 10000 units"},
    {"agentRadius", &NavBakeSettings::agent_radius, 0.0f, kMaxLength, "from 0 to 10000 units"},
    {"agentMaxClimb", &NavBakeSettings::agent_max_climb, 0.0f, kMaxLength, "from 0 to 10000 units"},
    {"agentMaxSlope", &NavBakeSettings::agent_max_slope, 0.0f, 90.0f, "from 0 to 90 degrees"},
    {"regionMinSize", &NavBakeSettings::region_min_size, 0.0f, kMaxLength, "from 0 to 10000 cells"},
    {"regionMergeSize", &NavBakeSettings::region_merge_size, 0.0f, kMaxLength, "from 0 to 10000 cells"},
    {"edgeMaxLength", &NavBakeSettings::edge_max_length, 0.0f, kMaxLength, "from 0 to 10000 units"},
    {"edgeMaxError", &NavBakeSettings::edge_max_error, 0.0f, kMaxLength, "from 0 to 10000 cells"},
    {"detailSampleDistance", &NavBakeSettings::detail_sample_distance, 0.0f, kMaxLength, "from 0 to 10000 cells"},
    {"detailSampleMaxError", &NavBakeSettings::detail_sample_max_error, 0.0f, kMaxLength,
     "from 0 to 10000 cell heights"},
}};

const SettingKey* key_named(std::string_view name) {
  for (const SettingKey& k : kKeys)
    if (k.name == name) return &k;
  return nullptr;
}

}  // namespace

void read_scene_navigation(const nlohmann::json& j, NavBakeSettings& out) {
  if (!j.is_object()) {
    throw FieldError("", "expected an object of navigation settings, found " + platform::json_found(j));
  }
  // Starts from the defaults, not from `out`, so an absent key gets its default whatever `out`
  // held before.
  NavBakeSettings read;
  for (const auto& [name, value] : j.items()) {
    try {
      const SettingKey* key = key_named(name);
      if (key == nullptr) throw FieldError("", "unknown navigation key '" + name + "'");
      const float v = platform::read_float(value);
      // Negated so that NaN, which fails both comparisons, is refused too. Both ends are allowed:
      // a slope of 90 passes, 90.5 does not.
      if (!(v >= key->low && v <= key->high)) {
        throw FieldError("", name + " must lie " + std::string(key->bounds) + ", found " + value.dump());
      }
      read.*(key->member) = v;
    } catch (const FieldError& e) {
      throw FieldError("/" + platform::escape_pointer_token(name) + e.pointer, e.what());
    }
  }
  out = read;
}

}  // namespace runtime
