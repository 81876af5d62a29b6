/*
 * Turns parsed JSON into steps, expectations and object references, and throws BadScenario at the
 * first value that breaks a rule. Each check gets a value together with its JSON pointer, and a
 * check on a container extends that pointer for its children, so the message lands on the
 * innermost bad value. step() and expectation() pick a table row by the key the object holds, and
 * the row's read function fills in the result by calling back into these checks. The marks are the
 * state kept between calls, so steps have to be read in file order.
 */
#include "app/scenario_reader.h"

#include <cmath>
#include <limits>
#include <utility>

#include "app/scenario.h"
#include "app/scenario_kinds.h"
#include "app/scenario_values.h"
#include "platform/field_codec.h"
#include "platform/registry.h"
#include "runtime/scene_loader.h"

namespace app::scenario_detail {

// Does not return, which lets the checks below use a value straight after testing it, with no else
// branch.
void ScenarioReader::fail(std::string pointer, std::string problem) {
  throw BadScenario{std::move(pointer), std::move(problem)};
}

std::string ScenarioReader::type(const json& j) { return platform::json_found(j); }

std::string ScenarioReader::key_list(std::initializer_list<std::string_view> keys) {
  std::string out;
  for (auto k : keys) {
    if (!out.empty()) out += ", ";
    out += k;
  }
  return out;
}

// `j` has to be an object already. On an array, items() would hand out the indices "0", "1" as
// keys, and they would be refused as unknown keys.
void ScenarioReader::only_keys(const json& j, const std::string& at, std::initializer_list<std::string_view> keys,
                               std::string_view what) {
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (auto k : keys) known = known || k == key;
    if (!known) {
      // "/" separates the parts of a JSON pointer, so the key is escaped there, while the message
      // quotes it as written.
      fail(at + "/" + runtime::escape_pointer_token(key),
           "unknown key '" + key + "' in " + std::string(what) + " (expected " + key_list(keys) + ")");
    }
  }
}

// The entry's own key is accepted besides `others`, so a row lists just its options, and an empty
// list means the kind's key must stand alone.
void ScenarioReader::only_keys(const Entry& entry, std::initializer_list<std::string_view> others) {
  for (const auto& [key, value] : entry.j.items()) {
    bool known = key == entry.key;
    for (auto k : others) known = known || k == key;
    if (known) continue;
    std::string expected(entry.key);
    for (auto k : others) expected += ", " + std::string(k);
    fail(entry.at + "/" + runtime::escape_pointer_token(key),
         "unknown key '" + key + "' in " + entry.what + " (expected " + expected + ")");
  }
}

// Returns a reference into the document, not a copy. The contains() test has to come first: on a
// const json, operator[] with a missing key is undefined behaviour and does not insert a null.
const json& ScenarioReader::need_key(const json& j, const std::string& at, const char* key, std::string_view what) {
  if (!j.contains(key)) fail(at, std::string(what) + " needs \"" + key + "\"");
  return j[key];
}

// Goes through the whole list even after a match, because a second match is itself an error. The
// two names in that message follow the order of `keys`, not the order in the file.
std::string ScenarioReader::one_of(const json& j, const std::string& at, std::initializer_list<std::string_view> keys,
                                   std::string_view what) {
  std::string found;
  for (auto k : keys) {
    if (!j.contains(k)) continue;
    if (!found.empty())
      fail(at, std::string(what) + " takes only one of " + key_list(keys) + " (found \"" + found + "\" and \"" +
                   std::string(k) + "\")");
    found = std::string(k);
  }
  if (found.empty()) fail(at, std::string(what) + " needs one of " + key_list(keys));
  return found;
}

std::string ScenarioReader::need_string(const json& j, const std::string& at) {
  if (!j.is_string()) fail(at, "expected a string, found " + type(j));
  return j.get<std::string>();
}

bool ScenarioReader::need_bool(const json& j, const std::string& at) {
  if (!j.is_boolean()) fail(at, "expected a bool, found " + type(j));
  return j.get<bool>();
}

// Integers pass too, as doubles. The finite test matters to the callers: NaN would slip through a
// comparison such as v < 0.
double ScenarioReader::need_number(const json& j, const std::string& at) {
  if (!j.is_number()) fail(at, "expected a number, found " + type(j));
  const double v = j.get<double>();
  if (!std::isfinite(v)) fail(at, "expected a finite number");
  return v;
}

// The engine holds these values as floats; a double beyond a float's range
// would not convert.
float ScenarioReader::need_float(const json& j, const std::string& at) {
  // The range is tested on the double, before the cast. 1e39 and -1e39 are both refused, as a
  // float ends near 3.4e38, but extra digits are no error and are rounded away.
  const double v = need_number(j, at);
  if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
    fail(at, "the number " + j.dump() + " is out of range");
  }
  return static_cast<float>(v);
}

int ScenarioReader::need_int(const json& j, const std::string& at) {
  if (!j.is_number_integer()) fail(at, "expected an int, found " + type(j));
  // Signed and unsigned values are each compared in their own type. Read as a signed 64-bit value,
  // 18446744073709551615 would turn into -1 and pass as a valid int.
  if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                             : (j.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                j.get<std::int64_t>() > std::numeric_limits<int>::max())) {
    fail(at, "the int " + j.dump() + " is out of range");
  }
  return j.get<int>();
}

std::uint64_t ScenarioReader::need_count(const json& j, const std::string& at) {
  // nlohmann parses a non-negative integer as unsigned; the second half of the test lets in a
  // signed one that is still not below 0. 2.0 is a float and is refused.
  if (!j.is_number_unsigned() && !(j.is_number_integer() && j.get<std::int64_t>() >= 0)) {
    fail(at, "expected a non-negative int, found " + (j.is_number_integer() ? j.dump() : type(j)));
  }
  return j.get<std::uint64_t>();
}

double ScenarioReader::need_seconds(const json& j, const std::string& at) {
  const double v = need_number(j, at);
  // NaN is ruled out by now, so these two tests cover the range; 0 and exactly max_step_seconds
  // are accepted.
  if (v < 0) fail(at, "a duration cannot be negative");
  if (v > max_step_seconds) {
    fail(at, "a step lasts at most " + format_number(max_step_seconds) + " seconds (one simulated day)");
  }
  return v;
}

std::uint64_t ScenarioReader::need_frames(const json& j, const std::string& at) {
  const std::uint64_t n = need_count(j, at);
  if (n > max_step_frames) {
    fail(at,
         "a step lasts at most " + std::to_string(max_step_frames) + " frames (one simulated day of 0.02 s frames)");
  }
  return n;
}

platform::Vec2 ScenarioReader::need_vec2(const json& j, const std::string& at) {
  // The length is tested before any element is touched, as reading past the end of a const array
  // is undefined behaviour.
  if (!j.is_array() || j.size() != 2) fail(at, "expected [x, y], found " + type(j));
  return {need_float(j[0], at + "/0"), need_float(j[1], at + "/1")};
}

platform::Vec3 ScenarioReader::need_vec3(const json& j, const std::string& at) {
  if (!j.is_array() || j.size() != 3) fail(at, "expected [x, y, z], found " + type(j));
  // Braces evaluate left to right, so with several bad components the first one is reported.
  return {need_float(j[0], at + "/0"), need_float(j[1], at + "/1"), need_float(j[2], at + "/2")};
}

void ScenarioReader::tolerance(const Entry& entry, double& out) {
  // Without the key `out` is left alone and the caller's default stands.
  if (!entry.j.contains("tolerance")) return;
  out = need_number(entry.j["tolerance"], entry.member("tolerance"));
  if (out < 0) fail(entry.member("tolerance"), "a tolerance cannot be negative");
}

const platform::ClassInfo& ScenarioReader::need_class(const json& j, const std::string& at) {
  const std::string name = need_string(j, at);
  const platform::ClassInfo* info = platform::registry().find(name);
  if (info == nullptr) fail(at, "unknown class '" + name + "'" + platform::registry().suggest_class(name));
  return *info;
}

const platform::FieldInfo& ScenarioReader::need_field(const platform::ClassInfo& info, const json& j,
                                                      const std::string& at) {
  const std::string name = need_string(j, at);
  const platform::FieldInfo* field = info.field(name);
  if (field == nullptr) fail(at, "class " + info.name() + " has no field '" + name + "'" + info.suggest_field(name));
  return *field;
}

// Class and field names are checked against the registry here, so a misspelt one fails before
// anything runs. Whether the object exists in a scene is not looked at. A "component" and "field"
// pair with "index": 2 and "child": [0, 1] gives index 2 and children 0, 1.
ObjectRef ScenarioReader::object(const json& j, const std::string& at) {
  ObjectRef ref;
  if (j.is_string()) {
    ref.path = j.get<std::string>();
    if (ref.path.empty()) fail(at, "an object path cannot be empty");
    return ref;
  }
  if (!j.is_object()) fail(at, "expected an object path or a reference {\"component\", \"field\"}, found " + type(j));
  only_keys(j, at, {"path", "component", "field", "index", "child"}, "an object reference");
  if (j.contains("path")) {
    // only_keys() has let all five keys through, so mixing the two forms is caught here. "child"
    // is not in the test because it goes with both.
    if (j.contains("component") || j.contains("field") || j.contains("index")) {
      fail(at, "an object reference has either \"path\" or \"component\" and \"field\"");
    }
    ref.path = need_string(j["path"], at + "/path");
    if (ref.path.empty()) fail(at + "/path", "an object path cannot be empty");
  } else {
    const platform::ClassInfo& info =
        need_class(need_key(j, at, "component", "an object reference"), at + "/component");
    const platform::FieldInfo& field = need_field(info, need_key(j, at, "field", "an object reference"), at + "/field");
    ref.component = info.name();
    ref.field = field.name;
    // Types are compared as text. "array of object reference" loses its 9-character prefix and
    // leaves "object reference"; the type of a plain field is used whole.
    const bool is_array = field.type.rfind("array of ", 0) == 0;
    const std::string element = is_array ? field.type.substr(9) : field.type;
    if (element != "object reference" && element != "component reference") {
      fail(at + "/field", info.name() + "." + field.name + " is a " + field.type + ", not a reference to an object");
    }
    // An index is required for an array field and refused for any other. It is not compared with
    // an array length here.
    if (j.contains("index")) {
      if (!is_array) fail(at + "/index", info.name() + "." + field.name + " is not an array");
      ref.index = static_cast<std::size_t>(need_count(j["index"], at + "/index"));
    } else if (is_array) {
      fail(at, info.name() + "." + field.name + " is an array: give an \"index\"");
    }
  }
  if (j.contains("child")) {
    const json& child = j["child"];
    if (!child.is_array()) fail(at + "/child", "expected an array of child indices, found " + type(child));
    for (std::size_t i = 0; i < child.size(); ++i) {
      ref.children.push_back(static_cast<std::size_t>(need_count(child[i], at + "/child/" + std::to_string(i))));
    }
  }
  return ref;
}

void ScenarioReader::need_mark(const json& j, const std::string& at, std::string& out) const {
  // Knows just the names add_mark() has been given so far, so a mark set by a later step is
  // refused.
  out = need_string(j, at);
  if (!marks_.contains(out)) fail(at, "no earlier step sets the mark '" + out + "'");
}

namespace {

// The row whose key the entry holds: exactly one of the table's keys.
template <class Kind>
const Kind& kind_of(const json& j, const std::string& at, std::span<const Kind> kinds, std::string_view more_than_one,
                    const std::string& none) {
  // A key that matches no row is passed over, as it may be an option for the row's read function
  // to judge. The search goes on after a match, so two kinds in one object are an error and
  // neither is silently dropped.
  const Kind* found = nullptr;
  for (const auto& [key, value] : j.items()) {
    for (const Kind& kind : kinds) {
      if (kind.name != key) continue;
      if (found != nullptr) {
        ScenarioReader::fail(
            at, std::string(more_than_one) + " (found \"" + std::string(found->name) + "\" and \"" + key + "\")");
      }
      found = &kind;
    }
  }
  if (found == nullptr) ScenarioReader::fail(at, none);
  return *found;
}

}  // namespace

Expectation ScenarioReader::expectation(const json& j, const std::string& at) {
  if (!j.is_object()) fail(at, "expected an expectation object, found " + type(j));
  const ExpectationKind& kind = kind_of(j, at, expectation_kinds(), "an expectation checks one thing",
                                        "an expectation needs one of " + expectation_kind_names());
  const std::string name(kind.name);
  // Chooses "an" or "a" for the messages by the first letter. front() needs a row name that is not
  // empty.
  const bool vowel = std::string_view("aeiou").find(name.front()) != std::string_view::npos;
  const Entry entry{j, at, kind.name, j[name], at + "/" + name, (vowel ? "an " : "a ") + name + " expectation"};
  Expectation e;
  e.kind = &kind;
  kind.read(*this, entry, e);
  return e;
}

Step ScenarioReader::step(const json& j, const std::string& at) {
  if (!j.is_object()) fail(at, "expected a step object, found " + type(j));
  const StepKind& kind =
      kind_of(j, at, step_kinds(), "a step does one thing", "a step needs one of " + step_kind_names());
  const std::string name(kind.name);
  // For {"click": ...} at "/steps/0" the value's pointer becomes "/steps/0/click". The name is
  // added unescaped, so a row's name must not contain "/" or "~".
  const Entry entry{j, at, kind.name, j[name], at + "/" + name, "a '" + name + "' step"};
  Step step;
  // The step keeps the row's address, so the table has to outlive it.
  step.kind = &kind;
  kind.read(*this, entry, step);
  return step;
}

}  // namespace app::scenario_detail
