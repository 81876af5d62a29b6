#pragma once
// The checks a scenario's values go through as the file is read: each takes
// a value and its JSON pointer, and throws BadScenario naming both when the
// value is not what the file means to say. The kinds' rows read their
// entries with these.

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "app/scenario_model.h"
#include "platform/math.h"

namespace platform {
class ClassInfo;
struct FieldInfo;
}  // namespace platform

namespace app::scenario_detail {

struct Entry;

/// Thrown while a scenario is read: what is wrong, and where (a JSON pointer).
struct BadScenario {
  std::string pointer;
  std::string problem;
};

class ScenarioReader {
 public:
  [[noreturn]] static void fail(std::string pointer, std::string problem);
  /// "the string \"x\"", "an array": how messages name what was found.
  static std::string type(const json& j);
  static std::string key_list(std::initializer_list<std::string_view> keys);

  static void only_keys(const json& j, const std::string& at, std::initializer_list<std::string_view> keys,
                        std::string_view what);
  /// The entry holds its kind's key and no keys but `others`.
  static void only_keys(const Entry& entry, std::initializer_list<std::string_view> others);
  static const json& need_key(const json& j, const std::string& at, const char* key, std::string_view what);
  /// Exactly one of `keys` is present; returns it.
  static std::string one_of(const json& j, const std::string& at, std::initializer_list<std::string_view> keys,
                            std::string_view what);

  static std::string need_string(const json& j, const std::string& at);
  static bool need_bool(const json& j, const std::string& at);
  static double need_number(const json& j, const std::string& at);
  /// A number the engine can hold as a float.
  static float need_float(const json& j, const std::string& at);
  static int need_int(const json& j, const std::string& at);
  static std::uint64_t need_count(const json& j, const std::string& at);
  /// A duration of at most one simulated day.
  static double need_seconds(const json& j, const std::string& at);
  static std::uint64_t need_frames(const json& j, const std::string& at);
  static platform::Vec2 need_vec2(const json& j, const std::string& at);
  static platform::Vec3 need_vec3(const json& j, const std::string& at);
  /// "tolerance" of the entry, when given, into `out`: a number not below 0.
  static void tolerance(const Entry& entry, double& out);

  static const platform::ClassInfo& need_class(const json& j, const std::string& at);
  static const platform::FieldInfo& need_field(const platform::ClassInfo& info, const json& j, const std::string& at);

  /// OBJ: a path, or {"component", "field", "index", "child"}.
  ObjectRef object(const json& j, const std::string& at);
  /// An expectation object, by its kind's row.
  Expectation expectation(const json& j, const std::string& at);
  /// A step object, by its kind's row.
  Step step(const json& j, const std::string& at);

  /// A mark set by a step so far, into `out`.
  void need_mark(const json& j, const std::string& at, std::string& out) const;
  void add_mark(const std::string& name) { marks_.insert(name); }

 private:
  std::set<std::string, std::less<>> marks_;
};

}  // namespace app::scenario_detail
