/*
 * Turns the text of a scenario into a Scenario, or into one message that gives the place and the
 * problem. read_scenario limits the size and nesting of the raw text, builds the JSON document and
 * hands it to Parser, which walks it from the root through the steps to their expectations and
 * object references. Each level gets its own JSON pointer and passes a longer one down, so a check
 * that fails deep inside can throw BadScenario with the exact place. The first problem ends the
 * reading. Steps are read in file order because the marks set by earlier steps decide which mark
 * names later expectations may use.
 */
#include "app/scenario_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "app/scenario.h"
#include "app/scenario_values.h"
#include "platform/field_codec.h"
#include "platform/math.h"
#include "platform/registry.h"
#include "runtime/file_reader.h"
#include "runtime/scene_loader.h"

namespace app::scenario_detail {

namespace {

// Joins the keys with ", " in the order given, for the "expected ..." part of messages.
std::string key_list(std::initializer_list<std::string_view> keys) {
  std::string out;
  for (auto k : keys) {
    if (!out.empty()) out += ", ";
    out += k;
  }
  return out;
}

// The kinds of request the headless ad service records.
constexpr const char* ad_kinds[] = {"initialise",    "interstitial", "banner-top",
                                    "banner-bottom", "hide-banner",  "rewarded-video"};

// Operation arguments other than objects need nothing from the scene.
class NoScene final : public platform::FieldContext {
 public:
  // Finds nothing, whatever the name: while a file is being read there is no world to search.
  // parse_call can therefore use read_arg for plain values, and keeps object arguments as
  // references for the running step.
  platform::GameObject* find_object(std::string_view) const override { return nullptr; }
};

// Checks and converts one document. An instance carries the marks seen so far, so it serves a
// single parse; a second document read with the same instance would accept marks set in the first.
class Parser {
 public:
  // Reads the top level and then the steps. Absent optional parts stay empty in the result, so the
  // runner can tell "not given" from a given value such as seed 0. An empty steps array is
  // accepted and gives a scenario without steps.
  Scenario parse(const json& doc) {
    if (!doc.is_object()) fail("", "a scenario is a JSON object");
    // Comes before the reads so that a misspelt optional key, such as "sed" for "seed", is
    // reported instead of being ignored. "$schema" is allowed for editors and its value is not
    // read.
    only_keys(doc, "", {"description", "scene", "preferences", "seed", "frame_time", "steps", "$schema"}, "scenario");
    Scenario s;
    if (doc.contains("description")) s.description = need_string(doc["description"], "/description");
    if (!doc.contains("scene")) fail("/scene", "a scenario needs the name of its first scene");
    s.scene = need_string(doc["scene"], "/scene");
    if (s.scene.empty()) fail("/scene", "the scene name is empty");
    if (doc.contains("preferences")) {
      const json& prefs = doc["preferences"];
      if (!prefs.is_object()) fail("/preferences", "expected an object of preference values, found " + type(prefs));
      for (const auto& [key, value] : prefs.items()) {
        // The key is the file's own text, so it is escaped: a slash inside a preference name must
        // not look like another level of the pointer.
        const std::string at = "/preferences/" + runtime::escape_pointer_token(key);
        if (value.is_number_integer()) {
          // Called for its range check alone; the JSON value itself is stored below. That keeps
          // the difference between 3 and 3.0, which tells an int preference from a float one.
          need_int(value, at);
        } else if (value.is_number_float()) {
          need_float(value, at);
        } else if (!value.is_string()) {
          fail(at, "a preference is an int, a float or a string, found " + type(value));
        }
        // The JSON library iterates an object in key order, so the preferences are listed
        // alphabetically and not as they stand in the file.
        s.preferences.emplace_back(key, value);
      }
    }
    if (doc.contains("seed")) s.seed = need_count(doc["seed"], "/seed");
    if (doc.contains("frame_time")) {
      const double t = need_number(doc["frame_time"], "/frame_time");
      // Both limits are allowed. Written as a negated "inside the range", so a value that compares
      // false with everything would be refused too.
      if (!(t >= min_frame_time && t <= max_frame_time))
        fail("/frame_time", "the frame time must be from " + format_number(min_frame_time) + " to " +
                                format_number(max_frame_time) + " second");
      s.frame_time = t;
    }
    if (!doc.contains("steps")) fail("/steps", "a scenario needs an array of steps");
    const json& steps = doc["steps"];
    if (!steps.is_array()) fail("/steps", "expected an array of steps, found " + type(steps));
    // Must run from first to last: parse_step records marks as it meets them and need_mark looks
    // them up.
    for (std::size_t i = 0; i < steps.size(); ++i)
      s.steps.push_back(parse_step(steps[i], "/steps/" + std::to_string(i)));
    return s;
  }

 private:
  // `pointer` is the JSON pointer of the offending value, empty for the document root;
  // read_scenario turns it into a line number. As this does not return, callers may use a value
  // right after the check that guards it, for example dereference a class they have just tested
  // for null.
  [[noreturn]] static void fail(std::string pointer, std::string problem) {
    throw BadScenario{std::move(pointer), std::move(problem)};
  }
  static std::string type(const json& j) { return platform::json_found(j); }

  // Refuses the first key of `j` that is not in `keys`. `j` must already be known to be an object.
  // Where a kind has alternative forms, `keys` is the union of them, and combinations that do not
  // go together are refused separately by the caller.
  static void only_keys(const json& j, const std::string& at, std::initializer_list<std::string_view> keys,
                        std::string_view what) {
    for (const auto& [key, value] : j.items()) {
      bool known = false;
      for (auto k : keys) known = known || k == key;
      if (!known) {
        fail(at + "/" + runtime::escape_pointer_token(key),
             "unknown key '" + key + "' in " + std::string(what) + " (expected " + key_list(keys) + ")");
      }
    }
  }
  // Returns a reference into `j`, so `j` must outlive its use. The error points at the object that
  // lacks the key, since the key itself has no place in the file.
  static const json& need_key(const json& j, const std::string& at, const char* key, std::string_view what) {
    // Has to come before the access below: indexing a const JSON object with a key it does not
    // hold is undefined behaviour in the library. For a value that is not an object, contains() is
    // false and this fails as well.
    if (!j.contains(key)) fail(at, std::string(what) + " needs \"" + key + "\"");
    return j[key];
  }
  static std::string need_string(const json& j, const std::string& at) {
    if (!j.is_string()) fail(at, "expected a string, found " + type(j));
    return j.get<std::string>();
  }
  static bool need_bool(const json& j, const std::string& at) {
    if (!j.is_boolean()) fail(at, "expected a bool, found " + type(j));
    return j.get<bool>();
  }
  // Accepts ints and floats alike and widens them to double.
  static double need_number(const json& j, const std::string& at) {
    if (!j.is_number()) fail(at, "expected a number, found " + type(j));
    const double v = j.get<double>();
    // JSON text cannot spell NaN or infinity, but a document built in memory can hold them. NaN
    // would slip through later tests such as `v < 0`, so it stops here.
    if (!std::isfinite(v)) fail(at, "expected a finite number");
    return v;
  }
  // The engine holds these values as floats; a double beyond a float's range
  // would not convert.
  static float need_float(const json& j, const std::string& at) {
    // Checked as a double before it is narrowed: 1e39 passes need_number but lies beyond the float
    // limit of about 3.4e38. Ordinary rounding, as for 0.1, is accepted.
    const double v = need_number(j, at);
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
      fail(at, "the number " + j.dump() + " is out of range");
    }
    return static_cast<float>(v);
  }
  // Takes whole numbers written as such; 2.0 is a float to the library and is refused.
  static int need_int(const json& j, const std::string& at) {
    if (!j.is_number_integer()) fail(at, "expected an int, found " + type(j));
    // The library keeps non-negative literals as unsigned, so they are compared as unsigned. Read
    // as a signed 64-bit value, 18446744073709551615 would turn into -1 and pass as an int. The
    // signed branch checks both ends.
    if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                               : (j.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                  j.get<std::int64_t>() > std::numeric_limits<int>::max())) {
      fail(at, "the int " + j.dump() + " is out of range");
    }
    return j.get<int>();
  }
  // Accepts zero and up to the full unsigned 64-bit range. The second test lets through a
  // non-negative value stored as signed, which a document built in code may hold. A wrong integer
  // is quoted in the message (-3), while anything else is named by its type.
  static std::uint64_t need_count(const json& j, const std::string& at) {
    if (!j.is_number_unsigned() && !(j.is_number_integer() && j.get<std::int64_t>() >= 0)) {
      fail(at, "expected a non-negative int, found " + (j.is_number_integer() ? j.dump() : type(j)));
    }
    return j.get<std::uint64_t>();
  }
  // Zero is allowed. The upper limit keeps a mistyped duration from running the simulation
  // practically without end.
  static double need_seconds(const json& j, const std::string& at) {
    const double v = need_number(j, at);
    if (v < 0) fail(at, "a duration cannot be negative");
    if (v > max_step_seconds) {
      fail(at, "a step lasts at most " + format_number(max_step_seconds) + " seconds (one simulated day)");
    }
    return v;
  }
  // The same kind of limit counted in frames: a day of 86400 s at 0.02 s a frame is 4,320,000
  // frames.
  static std::uint64_t need_frames(const json& j, const std::string& at) {
    const std::uint64_t n = need_count(j, at);
    if (n > max_step_frames) {
      fail(at, "a step lasts at most " + std::to_string(max_step_frames) + " frames (one simulated day of 0.02 s frames)");
    }
    return n;
  }
  // Tests the length before indexing. A bad element is reported at its own pointer, such as
  // ".../position/1", and not at the array.
  static platform::Vec2 need_vec2(const json& j, const std::string& at) {
    if (!j.is_array() || j.size() != 2) fail(at, "expected [x, y], found " + type(j));
    return {need_float(j[0], at + "/0"), need_float(j[1], at + "/1")};
  }
  static platform::Vec3 need_vec3(const json& j, const std::string& at) {
    if (!j.is_array() || j.size() != 3) fail(at, "expected [x, y, z], found " + type(j));
    return {need_float(j[0], at + "/0"), need_float(j[1], at + "/1"), need_float(j[2], at + "/2")};
  }
  // Checks the name against the registry while the file is read, so a misspelt class is reported,
  // with the registry's suggestion, before the scenario starts. Returns the registry's own entry,
  // not a copy.
  static const platform::ClassInfo& need_class(const json& j, const std::string& at) {
    const std::string name = need_string(j, at);
    const platform::ClassInfo* info = platform::registry().find(name);
    if (info == nullptr) fail(at, "unknown class '" + name + "'" + platform::registry().suggest_class(name));
    return *info;
  }
  // Like need_class, for a field of a class that has already been found.
  static const platform::FieldInfo& need_field(const platform::ClassInfo& info, const json& j, const std::string& at) {
    const std::string name = need_string(j, at);
    const platform::FieldInfo* field = info.field(name);
    if (field == nullptr) fail(at, "class " + info.name() + " has no field '" + name + "'" + info.suggest_field(name));
    return *field;
  }

  // Reads a reference in one of its two forms: a plain string, which is a path, or an object with
  // either "path" or "component" and "field", and an optional "child". It checks the form and the
  // declared types only. Whether the object exists is for resolve() to find out in the live world,
  // since objects may come and go while the scenario runs.
  ObjectRef parse_object(const json& j, const std::string& at) {
    ObjectRef ref;
    if (j.is_string()) {
      ref.path = j.get<std::string>();
      if (ref.path.empty()) fail(at, "an object path cannot be empty");
      return ref;
    }
    if (!j.is_object()) fail(at, "expected an object path or a reference {\"component\", \"field\"}, found " + type(j));
    only_keys(j, at, {"path", "component", "field", "index", "child"}, "an object reference");
    if (j.contains("path")) {
      // "index" is refused here too, because it selects an element of a field and a path has no
      // field.
      if (j.contains("component") || j.contains("field") || j.contains("index")) {
        fail(at, "an object reference has either \"path\" or \"component\" and \"field\"");
      }
      ref.path = need_string(j["path"], at + "/path");
      if (ref.path.empty()) fail(at + "/path", "an object path cannot be empty");
    } else {
      const platform::ClassInfo& info =
          need_class(need_key(j, at, "component", "an object reference"), at + "/component");
      const platform::FieldInfo& field =
          need_field(info, need_key(j, at, "field", "an object reference"), at + "/field");
      ref.component = info.name();
      ref.field = field.name;
      // The registry spells an array's type as "array of " and the element's type. The prefix is
      // nine characters long, so "array of object reference" leaves "object reference" after
      // substr(9), which is then tested like a plain field's type.
      const bool is_array = field.type.rfind("array of ", 0) == 0;
      const std::string element = is_array ? field.type.substr(9) : field.type;
      if (element != "object reference" && element != "component reference") {
        fail(at + "/field", info.name() + "." + field.name + " is a " + field.type + ", not a reference to an object");
      }
      if (j.contains("index")) {
        if (!is_array) fail(at + "/index", info.name() + "." + field.name + " is not an array");
        // Only the sign can be checked here: the array's length is known when the game runs. An
        // array without an index is refused below, as it would name several objects.
        ref.index = static_cast<std::size_t>(need_count(j["index"], at + "/index"));
      } else if (is_array) {
        fail(at, info.name() + "." + field.name + " is an array: give an \"index\"");
      }
    }
    // Works with both forms. The numbers are kept in order, one level of the hierarchy after
    // another: [0, 3] is shown in reports as "/#0/#3". An empty array adds nothing.
    if (j.contains("child")) {
      const json& child = j["child"];
      if (!child.is_array()) fail(at + "/child", "expected an array of child indices, found " + type(child));
      for (std::size_t i = 0; i < child.size(); ++i) {
        ref.children.push_back(static_cast<std::size_t>(need_count(child[i], at + "/child/" + std::to_string(i))));
      }
    }
    return ref;
  }

  // Writes `out` and then checks it. marks_ holds the marks of the steps read so far, so a mark
  // set later in the file is refused just like one that is not set at all.
  void need_mark(const json& j, const std::string& at, std::string& out) {
    out = need_string(j, at);
    if (!marks_.contains(out)) fail(at, "no earlier step sets the mark '" + out + "'");
  }

  // Exactly one of `keys` must be present; returns it.
  static std::string one_of(const json& j, const std::string& at, std::initializer_list<std::string_view> keys,
                            std::string_view what) {
    // Looks in the order of `keys`, so with several present the message names the first two of
    // that list. The returned string is used by callers to index `j` and to choose the branch.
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

  // Reads one check in two passes: first find the single key that names the kind, then read the
  // rest by that kind's rules. Keys that name no kind are left for the only_keys call of the
  // chosen case. An option must therefore not share its name with a kind, or the expectation would
  // look as if it checked two things.
  Expectation parse_expectation(const json& j, const std::string& at) {
    using Kind = Expectation::Kind;
    if (!j.is_object()) fail(at, "expected an expectation object, found " + type(j));
    static const std::map<std::string, Kind, std::less<>> kinds = {{"scene", Kind::scene},
                                                                   {"active", Kind::active},
                                                                   {"field", Kind::field},
                                                                   {"animator", Kind::animator},
                                                                   {"text", Kind::text},
                                                                   {"preference", Kind::preference},
                                                                   {"ads", Kind::ads},
                                                                   {"log", Kind::log},
                                                                   {"opened_address", Kind::opened_address},
                                                                   {"time_scale", Kind::time_scale},
                                                                   {"master_volume", Kind::master_volume},
                                                                   {"position", Kind::position},
                                                                   {"exists", Kind::exists},
                                                                   {"rotation", Kind::rotation},
                                                                   {"enabled", Kind::enabled},
                                                                   {"audio", Kind::audio},
                                                                   {"distance", Kind::distance}};
    std::string kind_key;
    // Keys come in alphabetical order, so {"text": ..., "field": ...} is reported as having
    // "field" and "text".
    for (const auto& [key, value] : j.items()) {
      if (!kinds.contains(key)) continue;
      if (!kind_key.empty()) {
        fail(at, "an expectation checks one thing (found \"" + kind_key + "\" and \"" + key + "\")");
      }
      kind_key = key;
    }
    if (kind_key.empty()) {
      fail(at,
           "an expectation needs one of scene, active, field, animator, text, preference, ads, log, "
           "opened_address, time_scale, master_volume, position, exists, rotation, enabled, audio, distance");
    }
    Expectation e;
    e.kind = kinds.at(kind_key);
    const std::string kat = at + "/" + kind_key;
    const json& v = j[kind_key];
    // Stores the value under "is" as it stands; the cases that call this check its type
    // afterwards.
    auto expected_is = [&] { e.expected = need_key(j, at, "is", "this expectation"); };
    // Leaves e.tolerance alone when the file gives none, so a case can set its own default first.
    // Otherwise the 1e-4 of Expectation applies. Zero is allowed and asks for an exact match.
    auto tolerance = [&] {
      if (!j.contains("tolerance")) return;
      e.tolerance = need_number(j["tolerance"], at + "/tolerance");
      if (e.tolerance < 0) fail(at + "/tolerance", "a tolerance cannot be negative");
    };
    switch (e.kind) {
      case Kind::scene:
        only_keys(j, at, {"scene"}, "a scene expectation");
        // The key's own value is what is expected, so there is no "is".
        e.expected = need_string(v, kat);
        break;
      case Kind::active:
        only_keys(j, at, {"active", "is", "self"}, "an active expectation");
        e.object = parse_object(v, kat);
        expected_is();
        // The returned bool is dropped: the call is there to refuse anything but true or false,
        // and e.expected keeps the JSON value.
        need_bool(e.expected, at + "/is");
        if (j.contains("self")) e.self = need_bool(j["self"], at + "/self");
        break;
      case Kind::exists:
        only_keys(j, at, {"exists", "is"}, "an exists expectation");
        e.object = parse_object(v, kat);
        expected_is();
        need_bool(e.expected, at + "/is");
        break;
      case Kind::field: {
        only_keys(j, at, {"field", "is", "near", "tolerance"}, "a field expectation");
        if (!v.is_object())
          fail(kat, "expected {\"component\", \"name\"} and an optional \"object\", found " + type(v));
        only_keys(v, kat, {"object", "component", "name"}, "a field");
        // The class comes first because the field name can be checked only against a class. The
        // object is optional and stays empty when not given.
        const platform::ClassInfo& info = need_class(need_key(v, kat, "component", "a field"), kat + "/component");
        e.component = info.name();
        e.name = need_field(info, need_key(v, kat, "name", "a field"), kat + "/name").name;
        if (v.contains("object")) e.object = parse_object(v["object"], kat + "/object");
        if (one_of(j, at, {"is", "near"}, "a field expectation") == "near") {
          e.match = Match::near;
          e.expected = j["near"];
          // The test for emptiness matters: all_of is true for an empty range, so "near": [] would
          // otherwise count as numeric.
          const bool numeric = e.expected.is_number() || (e.expected.is_array() && !e.expected.empty() &&
                                                          std::all_of(e.expected.begin(), e.expected.end(),
                                                                      [](const json& x) { return x.is_number(); }));
          if (!numeric) fail(at + "/near", "\"near\" takes a number or an array of numbers");
          tolerance();
        } else {
          // only_keys above lets "tolerance" through for both forms. With "is" it would have no
          // effect, so it is refused instead of being silently ignored.
          if (j.contains("tolerance")) fail(at + "/tolerance", "\"tolerance\" goes with \"near\"");
          // Kept as any JSON value; unlike "near", it is not checked against the field's type at
          // this point.
          e.expected = j["is"];
        }
        break;
      }
      case Kind::animator:
        only_keys(j, at, {"animator", "is"}, "an animator expectation");
        if (!v.is_object()) fail(kat, "expected {\"object\", \"parameter\"}, found " + type(v));
        only_keys(v, kat, {"object", "parameter"}, "an animator parameter");
        if (v.contains("object")) e.object = parse_object(v["object"], kat + "/object");
        e.name = need_string(need_key(v, kat, "parameter", "an animator expectation"), kat + "/parameter");
        expected_is();
        if (!e.expected.is_boolean() && !e.expected.is_number()) {
          fail(at + "/is", "an animator parameter is a bool or a number, found " + type(e.expected));
        }
        break;
      case Kind::text:
        only_keys(j, at, {"text", "is", "contains"}, "a text expectation");
        e.object = parse_object(v, kat);
        // "contains" looks for a part of the text, while "is" keeps the default match, equality.
        if (one_of(j, at, {"is", "contains"}, "a text expectation") == "contains") {
          e.match = Match::contains;
          e.expected = need_string(j["contains"], at + "/contains");
        } else {
          e.expected = need_string(j["is"], at + "/is");
        }
        break;
      case Kind::preference: {
        only_keys(j, at, {"preference", "is"}, "a preference expectation");
        if (!v.is_object()) fail(kat, "expected {\"key\", \"type\"}, found " + type(v));
        only_keys(v, kat, {"key", "type"}, "a preference");
        e.name = need_string(need_key(v, kat, "key", "a preference expectation"), kat + "/key");
        expected_is();
        // Without a "type" the expected value decides: 3 means int, 3.0 float and "3" string. An
        // explicit type is needed to expect 3 of a float preference. For null or a bool the type
        // stays empty.
        if (v.contains("type")) {
          e.value_type = need_string(v["type"], kat + "/type");
          if (e.value_type != "int" && e.value_type != "float" && e.value_type != "string") {
            fail(kat + "/type", "a preference type is \"int\", \"float\" or \"string\"");
          }
        } else if (e.expected.is_number_integer()) {
          e.value_type = "int";
        } else if (e.expected.is_number()) {
          e.value_type = "float";
        } else if (e.expected.is_string()) {
          e.value_type = "string";
        }
        // null fits with or without a type. A float accepts a whole number, but an int does not
        // accept 3.0. A bool leaves the type empty and fits nowhere, so the message then lists the
        // possible types.
        const bool fits = e.expected.is_null() || (e.value_type == "int" && e.expected.is_number_integer()) ||
                          (e.value_type == "float" && e.expected.is_number()) ||
                          (e.value_type == "string" && e.expected.is_string());
        if (!fits)
          fail(at + "/is",
               "expected " + (e.value_type.empty() ? "an int, a float, a string" : "a value of type " + e.value_type) +
                   " or null, found " + type(e.expected));
        break;
      }
      case Kind::ads:
        only_keys(j, at, {"ads"}, "an ads expectation");
        if (!v.is_object()) fail(kat, "expected {\"kind\", \"count\"}, found " + type(v));
        only_keys(v, kat, {"kind", "count", "since_step_mark"}, "an ads expectation");
        e.name = need_string(need_key(v, kat, "kind", "an ads expectation"), kat + "/kind");
        // A misspelt kind would count nothing, so "count": 0 of it could never fail.
        if (std::find(std::begin(ad_kinds), std::end(ad_kinds), e.name) == std::end(ad_kinds)) {
          // Built from the same table the check uses, so the message keeps up when a kind is added
          // there.
          std::string known;
          for (const char* k : ad_kinds) known += (known.empty() ? "" : ", ") + std::string(k);
          fail(kat + "/kind", "unknown ad request kind '" + e.name + "' (expected " + known + ")");
        }
        // Zero is a valid count, for checking that no such request was made.
        e.expected = need_count(need_key(v, kat, "count", "an ads expectation"), kat + "/count");
        if (v.contains("since_step_mark")) need_mark(v["since_step_mark"], kat + "/since_step_mark", e.mark);
        break;
      case Kind::log: {
        only_keys(j, at, {"log"}, "a log expectation");
        if (!v.is_object()) fail(kat, "expected {\"contains\"} or {\"not_contains\"}, found " + type(v));
        only_keys(v, kat, {"contains", "not_contains", "since_step_mark"}, "a log expectation");
        // The log check sits inside the "log" object, so the keys are looked up in `v` and errors
        // are reported below `kat`, not `at`.
        const std::string which = one_of(v, kat, {"contains", "not_contains"}, "a log expectation");
        e.match = which == "contains" ? Match::contains : Match::not_contains;
        e.expected = need_string(v[which], kat + "/" + which);
        if (v.contains("since_step_mark")) need_mark(v["since_step_mark"], kat + "/since_step_mark", e.mark);
        break;
      }
      case Kind::opened_address:
        only_keys(j, at, {"opened_address"}, "an opened_address expectation");
        if (!v.is_object()) fail(kat, "expected {\"contains\"}, found " + type(v));
        only_keys(v, kat, {"contains"}, "an opened_address expectation");
        e.match = Match::contains;
        e.expected = need_string(need_key(v, kat, "contains", "an opened_address expectation"), kat + "/contains");
        break;
      case Kind::time_scale:
      case Kind::master_volume:
        // One case for two kinds, hence kind_key in the list of keys: a time_scale expectation
        // must not accept "master_volume".
        only_keys(j, at, {kind_key, "tolerance"}, "this expectation");
        e.expected = need_number(v, kat);
        tolerance();
        break;
      case Kind::position:
        only_keys(j, at, {"position", "is", "tolerance"}, "a position expectation");
        e.object = parse_object(v, kat);
        expected_is();
        if (!e.expected.is_array() || e.expected.size() != 3) fail(at + "/is", "expected [x, y, z]");
        // Run for the checks alone; the numbers stay in e.expected as the file gives them, in
        // double precision.
        for (std::size_t i = 0; i < 3; ++i) need_number(e.expected[i], at + "/is/" + std::to_string(i));
        tolerance();
        break;
      case Kind::rotation: {
        only_keys(j, at, {"rotation", "euler", "forward", "tolerance"}, "a rotation expectation");
        e.object = parse_object(v, kat);
        // The form is kept in e.name because the two are compared differently: "euler" holds three
        // angles and "forward" a direction.
        e.name = one_of(j, at, {"euler", "forward"}, "a rotation expectation");
        const std::string vat = at + "/" + e.name;
        const platform::Vec3 vec = need_vec3(j[e.name], vat);
        // A vector of length zero points nowhere, so it cannot be compared as a direction. For
        // "euler" [0, 0, 0] is an ordinary value and passes.
        if (e.name == "forward" && glm::length(vec) < 1e-6f) fail(vat, "a forward vector cannot be zero");
        e.expected = json::array({vec.x, vec.y, vec.z});
        // Set before tolerance() so that a value in the file replaces it. The other order would
        // overwrite what the file asks for.
        e.tolerance = 0.01;  // degrees
        tolerance();
        break;
      }
      case Kind::enabled: {
        only_keys(j, at, {"enabled", "is"}, "an enabled expectation");
        if (!v.is_object()) fail(kat, "expected {\"component\"} and an optional \"object\", found " + type(v));
        only_keys(v, kat, {"object", "component"}, "an enabled expectation");
        e.component = need_class(need_key(v, kat, "component", "an enabled expectation"), kat + "/component").name();
        if (v.contains("object")) e.object = parse_object(v["object"], kat + "/object");
        expected_is();
        need_bool(e.expected, at + "/is");
        break;
      }
      case Kind::audio: {
        only_keys(j, at, {"audio", "clip", "playing", "play_count"}, "an audio expectation");
        e.object = parse_object(v, kat);
        // One property for each expectation: to check the clip and whether it is playing takes two
        // of them.
        e.name = one_of(j, at, {"clip", "playing", "play_count"}, "an audio expectation");
        const std::string vat = at + "/" + e.name;
        if (e.name == "clip") {
          // null: no clip set.
          if (!j["clip"].is_null()) need_string(j["clip"], vat);
          e.expected = j["clip"].is_null() ? json("") : j["clip"];
        } else if (e.name == "playing") {
          e.expected = need_bool(j["playing"], vat);
        } else {
          e.expected = need_count(j["play_count"], vat);
        }
        break;
      }
      case Kind::distance: {
        only_keys(j, at, {"distance", "is", "at_most", "at_least", "tolerance"}, "a distance expectation");
        if (!v.is_array() || v.size() != 2) fail(kat, "expected [OBJ, OBJ], the two objects, found " + type(v));
        e.object = parse_object(v[0], kat + "/0");
        e.other = parse_object(v[1], kat + "/1");
        const std::string which = one_of(j, at, {"is", "at_most", "at_least"}, "a distance expectation");
        // "is" compares within the tolerance; "at_most" and "at_least" are plain limits.
        // {"distance": ["A", "B"], "at_most": 2} gives Match::at_most with 2 expected.
        e.match = which == "is" ? Match::equals : which == "at_most" ? Match::at_most : Match::at_least;
        const double d = need_number(j[which], at + "/" + which);
        if (d < 0) fail(at + "/" + which, "a distance cannot be negative");
        e.expected = d;
        // Past this line a tolerance can be present only with "is", so the shared reader below
        // serves the three forms.
        if (which != "is" && j.contains("tolerance")) fail(at + "/tolerance", "\"tolerance\" goes with \"is\"");
        tolerance();
        break;
      }
    }
    return e;
  }

  // Checks the class, the operation and the argument against the registry, so a wrong call is
  // found before the first step runs. The object is optional.
  void parse_call(const json& j, const std::string& at, Step& step) {
    if (!j.is_object()) fail(at, "expected {\"component\", \"operation\"}, found " + type(j));
    only_keys(j, at, {"object", "component", "operation", "arg"}, "a call");
    const platform::ClassInfo& info = need_class(need_key(j, at, "component", "a call"), at + "/component");
    step.component = info.name();
    step.operation = need_string(need_key(j, at, "operation", "a call"), at + "/operation");
    const platform::OperationInfo* op = info.operation(step.operation);
    if (op == nullptr)
      fail(at + "/operation", "class " + info.name() + " has no operation '" + step.operation + "'" +
                                  info.suggest_operation(step.operation));
    if (j.contains("object")) step.object = parse_object(j["object"], at + "/object");
    step.arg_kind = op->arg;
    // A missing "arg" becomes null here. The tests below use contains() where a missing argument
    // has to be told from one given as null.
    const json arg = j.value("arg", json());
    if (op->arg == platform::ArgKind::object) {
      // Kept as a reference because the object may not exist until earlier steps have run. Null or
      // no argument leaves arg_object empty, which is how a call passes no object.
      if (!arg.is_null()) step.arg_object = parse_object(arg, at + "/arg");
      return;
    }
    if (op->arg != platform::ArgKind::none && !j.contains("arg")) {
      fail(at, info.name() + "." + step.operation + " takes " + platform::arg_kind_name(op->arg) +
                   " argument: give \"arg\"");
    }
    try {
      // Plain values are converted now. NoScene is enough, as object arguments have returned
      // above.
      step.arg = platform::read_arg(op->arg, arg, NoScene{}, at + "/arg");
    } catch (const platform::FieldError& e) {
      // Rethrown as BadScenario with the pointer it carries, the form read_scenario turns into a
      // file and line.
      fail(e.pointer, e.what());
    }
  }

  // Works like parse_expectation: find the one key that names the kind, then let that case check
  // the other keys and fill the fields it uses. The remaining fields keep the defaults of Step.
  // The rule about option names holds here as well: "position" or "active" may be options since no
  // step kind has those names.
  Step parse_step(const json& j, const std::string& at) {
    using Kind = Step::Kind;
    if (!j.is_object()) fail(at, "expected a step object, found " + type(j));
    static const std::map<std::string, Kind, std::less<>> kinds = {{"frames", Kind::frames},
                                                                   {"seconds", Kind::seconds},
                                                                   {"until", Kind::until},
                                                                   {"call", Kind::call},
                                                                   {"click", Kind::click},
                                                                   {"pointer_down", Kind::pointer_down},
                                                                   {"pointer_up", Kind::pointer_up},
                                                                   {"touches", Kind::touches},
                                                                   {"mouse", Kind::mouse},
                                                                   {"axes", Kind::axes},
                                                                   {"button", Kind::button},
                                                                   {"time_scale", Kind::time_scale},
                                                                   {"set_active", Kind::set_active},
                                                                   {"ads", Kind::ads},
                                                                   {"log", Kind::log},
                                                                   {"mark", Kind::mark},
                                                                   {"expect", Kind::expect},
                                                                   {"drag_slider", Kind::drag_slider},
                                                                   {"load_scene", Kind::load_scene},
                                                                   {"set_preference", Kind::set_preference},
                                                                   {"look_at", Kind::look_at},
                                                                   {"walk_to", Kind::walk_to},
                                                                   {"look_up", Kind::look_up},
                                                                   {"press_at", Kind::press_at}};
    std::string key;
    for (const auto& [k, value] : j.items()) {
      if (!kinds.contains(k)) continue;
      // Steps are carried out one after another, so two actions in one object would have no clear
      // order. They belong in two steps.
      if (!key.empty()) fail(at, "a step does one thing (found \"" + key + "\" and \"" + k + "\")");
      key = k;
    }
    if (key.empty()) {
      fail(at,
           "a step needs one of frames, seconds, until, call, click, pointer_down, pointer_up, touches, mouse, "
           "axes, button, time_scale, set_active, ads, log, mark, expect, drag_slider, load_scene, set_preference, "
           "look_at, walk_to, look_up, press_at");
    }
    Step step;
    step.kind = kinds.at(key);
    const std::string kat = at + "/" + key;
    const json& v = j[key];
    const std::string what = "a '" + key + "' step";
    switch (step.kind) {
      case Kind::frames:
        only_keys(j, at, {"frames"}, what);
        step.frames = need_frames(v, kat);
        break;
      case Kind::seconds:
        only_keys(j, at, {"seconds"}, what);
        step.seconds = need_seconds(v, kat);
        break;
      case Kind::until:
        only_keys(j, at, {"until", "within_seconds"}, what);
        step.expectation = parse_expectation(v, kat);
        // An until needs an end, or a condition that is not met would wait forever: ten seconds
        // unless the file says otherwise.
        step.seconds = j.contains("within_seconds") ? need_seconds(j["within_seconds"], at + "/within_seconds") : 10.0;
        break;
      case Kind::expect:
        only_keys(j, at, {"expect"}, what);
        step.expectation = parse_expectation(v, kat);
        break;
      case Kind::call:
        only_keys(j, at, {"call"}, what);
        parse_call(v, kat, step);
        break;
      case Kind::click:
        only_keys(j, at, {"click"}, what);
        step.object = parse_object(v, kat);
        break;
      case Kind::pointer_down:
      case Kind::pointer_up:
        // `key` is whichever of the two names was found, so a pointer_down step does not accept
        // "pointer_up" as an option.
        only_keys(j, at, {key, "pointer_id", "position"}, what);
        step.object = parse_object(v, kat);
        // Without an id or a position the pointer event keeps its own defaults.
        if (j.contains("pointer_id")) step.pointer_event.pointer_id = need_int(j["pointer_id"], at + "/pointer_id");
        if (j.contains("position")) step.pointer_event.position = need_vec2(j["position"], at + "/position");
        break;
      case Kind::touches:
        only_keys(j, at, {"touches"}, what);
        if (!v.is_array()) fail(kat, "expected an array of touches, found " + type(v));
        // An empty array passes and leaves step.touches empty. The list is read in file order.
        for (std::size_t i = 0; i < v.size(); ++i) {
          const std::string tat = kat + "/" + std::to_string(i);
          if (!v[i].is_object()) fail(tat, "expected a touch {\"id\", \"position\"}, found " + type(v[i]));
          only_keys(v[i], tat, {"id", "position"}, "a touch");
          platform::Touch touch;
          touch.pointer_id = need_int(need_key(v[i], tat, "id", "a touch"), tat + "/id");
          touch.position = need_vec2(need_key(v[i], tat, "position", "a touch"), tat + "/position");
          step.touches.push_back(touch);
        }
        break;
      case Kind::mouse:
        only_keys(j, at, {"mouse"}, what);
        step.mouse = need_vec2(v, kat);
        break;
      case Kind::axes:
        only_keys(j, at, {"axes"}, what);
        if (!v.is_object()) fail(kat, "expected an object of axis values, found " + type(v));
        for (const auto& [name, value] : v.items()) {
          const double a = need_number(value, kat + "/" + runtime::escape_pointer_token(name));
          // Compared as a double before narrowing. Both ends are allowed, so 1 and -1 are full
          // deflection.
          if (a < -1.0 || a > 1.0)
            fail(kat + "/" + runtime::escape_pointer_token(name), "an axis value is between -1 and 1");
          step.axes.emplace_back(name, static_cast<float>(a));
        }
        break;
      case Kind::button:
        only_keys(j, at, {"button"}, what);
        if (!v.is_object()) fail(kat, "expected an object of button states, found " + type(v));
        for (const auto& [name, value] : v.items())
          step.buttons.emplace_back(name, need_bool(value, kat + "/" + runtime::escape_pointer_token(name)));
        break;
      case Kind::time_scale:
        only_keys(j, at, {"time_scale"}, what);
        step.number = need_float(v, kat);
        // Zero is allowed; it stands for stopped game time.
        if (step.number < 0) fail(kat, "the time scale cannot be negative");
        break;
      case Kind::set_active:
        only_keys(j, at, {"set_active", "active"}, what);
        step.object = parse_object(v, kat);
        step.flag = need_bool(need_key(j, at, "active", what), at + "/active");
        break;
      case Kind::ads:
        only_keys(j, at, {"ads"}, what);
        if (!v.is_object()) fail(kat, "expected an object of ad settings, found " + type(v));
        only_keys(v, kat, {"rewarded_available", "rewarded_completed", "rewarded_advertiser", "rewarded_delay_frames"},
                  "ad settings");
        // These settings are optionals: one that is left out stays empty, which differs from
        // setting it to false.
        if (v.contains("rewarded_available"))
          step.ads.rewarded_available = need_bool(v["rewarded_available"], kat + "/rewarded_available");
        if (v.contains("rewarded_completed"))
          step.ads.rewarded_completed = need_bool(v["rewarded_completed"], kat + "/rewarded_completed");
        if (v.contains("rewarded_advertiser"))
          step.ads.rewarded_advertiser = need_string(v["rewarded_advertiser"], kat + "/rewarded_advertiser");
        if (v.contains("rewarded_delay_frames")) {
          step.ads.rewarded_delay_frames = need_int(v["rewarded_delay_frames"], kat + "/rewarded_delay_frames");
          if (*step.ads.rewarded_delay_frames < 0) fail(kat + "/rewarded_delay_frames", "a delay cannot be negative");
        }
        break;
      case Kind::log:
        only_keys(j, at, {"log"}, what);
        step.text = need_string(v, kat);
        break;
      case Kind::look_at:
      case Kind::walk_to: {
        // The two kinds share the reading below but not their options: "tolerance" belongs to
        // look_at, "stick" and "radius" to walk_to. Once only_keys has refused the wrong ones, the
        // tests for each option can be common to both.
        if (step.kind == Kind::look_at) {
          only_keys(j, at, {key, "view", "touch_field", "tolerance", "within_seconds"}, what);
        } else {
          only_keys(j, at, {key, "view", "touch_field", "stick", "radius", "within_seconds"}, what);
        }
        step.object = parse_object(v, kat);
        if (j.contains("view")) step.view = parse_object(j["view"], at + "/view");
        if (j.contains("touch_field")) step.touch_field = parse_object(j["touch_field"], at + "/touch_field");
        if (j.contains("stick")) step.stick = parse_object(j["stick"], at + "/stick");
        if (j.contains("radius")) {
          step.radius = need_float(j["radius"], at + "/radius");
          // Zero is refused because the walker would have to stand exactly on the target's point
          // to be within it.
          if (!(step.radius > 0)) fail(at + "/radius", "a radius is above 0");
        }
        if (j.contains("tolerance")) {
          step.tolerance = need_float(j["tolerance"], at + "/tolerance");
          if (!(step.tolerance > 0)) fail(at + "/tolerance", "a tolerance is above 0");
        }
        step.seconds = j.contains("within_seconds") ? need_seconds(j["within_seconds"], at + "/within_seconds") : 10.0;
        break;
      }
      case Kind::look_up:
        only_keys(j, at, {key, "view", "touch_field", "tolerance", "within_seconds"}, what);
        step.pitch = need_float(v, kat);
        // The value is the angle itself, not an object. Stopping short of 90 keeps a horizontal
        // part in the view's direction, which the steering needs to work out its yaw.
        if (!(step.pitch >= -89.0f && step.pitch <= 89.0f)) fail(kat, "a pitch is between -89 and 89 degrees");
        if (j.contains("view")) step.view = parse_object(j["view"], at + "/view");
        if (j.contains("touch_field")) step.touch_field = parse_object(j["touch_field"], at + "/touch_field");
        if (j.contains("tolerance")) {
          step.tolerance = need_float(j["tolerance"], at + "/tolerance");
          if (!(step.tolerance > 0)) fail(at + "/tolerance", "a tolerance is above 0");
        }
        step.seconds = j.contains("within_seconds") ? need_seconds(j["within_seconds"], at + "/within_seconds") : 10.0;
        break;
      case Kind::press_at:
        only_keys(j, at, {key, "pointer_id", "to", "drag_seconds", "screen"}, what);
        step.at = need_vec2(v, kat);
        if (j.contains("pointer_id")) step.pointer_event.pointer_id = need_int(j["pointer_id"], at + "/pointer_id");
        if (j.contains("to")) step.to = need_vec2(j["to"], at + "/to");
        // Stored even when there is no "to"; the drag's end, and not its length, tells whether the
        // press is a drag.
        step.seconds = j.contains("drag_seconds") ? need_seconds(j["drag_seconds"], at + "/drag_seconds") : 0.2;
        if (j.contains("screen")) {
          step.screen = need_vec2(j["screen"], at + "/screen");
          // Checked after both numbers are read. Below one pixel there would be no screen to lay
          // the widgets out on.
          if (!(step.screen->x >= 1 && step.screen->y >= 1)) fail(at + "/screen", "a screen is at least 1x1 pixels");
        }
        break;
      case Kind::mark:
        only_keys(j, at, {"mark"}, what);
        step.text = need_string(v, kat);
        if (step.text.empty()) fail(kat, "a mark needs a name");
        // Known from here on, so an expectation in an earlier step cannot refer to it. Using a
        // name again is allowed: the set simply holds it once.
        marks_.insert(step.text);
        break;
      case Kind::drag_slider:
        only_keys(j, at, {"drag_slider", "to"}, what);
        step.object = parse_object(v, kat);
        // "to" is required. Its range is not compared with the slider's, which exists only in the
        // running scene.
        step.number = need_float(need_key(j, at, "to", what), at + "/to");
        break;
      case Kind::load_scene:
        only_keys(j, at, {"load_scene"}, what);
        step.text = need_string(v, kat);
        // Checked while reading, so a name with other characters, such as a path separator, is
        // refused before the scenario starts.
        if (!runtime::is_safe_scene_name(step.text)) {
          fail(kat, "'" + step.text + "' is no scene name (letters, digits, '_', '-' and ' ' only)");
        }
        break;
      case Kind::set_preference: {
        only_keys(j, at, {"set_preference"}, what);
        if (!v.is_object()) fail(kat, "expected {\"key\", \"value\"}, found " + type(v));
        only_keys(v, kat, {"key", "value", "type"}, "a preference to set");
        step.text = need_string(need_key(v, kat, "key", "a preference to set"), kat + "/key");
        step.value = need_key(v, kat, "value", "a preference to set");
        const std::string vat = kat + "/value";
        if (v.contains("type")) {
          step.value_type = need_string(v["type"], kat + "/type");
          if (step.value_type != "int" && step.value_type != "float" && step.value_type != "string") {
            fail(kat + "/type", "a preference type is \"int\", \"float\" or \"string\"");
          }
        } else {
          // Anything that is not a number is taken as a string for now; true or null then fails in
          // the last check below. Unlike in a preference expectation, null is not allowed, as
          // there is no value to set.
          step.value_type = step.value.is_number_integer() ? "int" : step.value.is_number() ? "float" : "string";
        }
        // The type decides which check applies, so an explicit "float" accepts 3, while "int"
        // refuses 3.5 and "string" refuses 3.
        if (step.value_type == "int") {
          need_int(step.value, vat);
        } else if (step.value_type == "float") {
          need_float(step.value, vat);
        } else if (!step.value.is_string()) {
          fail(vat, "a preference is an int, a float or a string, found " + type(step.value));
        }
        break;
      }
    }
    return step;
  }

  // Names of the marks set by the steps read so far. parse_step adds to it and need_mark asks it.
  std::set<std::string, std::less<>> marks_;
};

}  // namespace

// A new Parser for each document, so the marks of one do not count in another. Problems come out
// as BadScenario, which the caller must catch.
Scenario parse_scenario(const json& doc) { return Parser{}.parse(doc); }

namespace {

// The library's document builder, noting where the parser gave up. Some of
// its errors (a number beyond a double's range) are thrown without the
// position the parser knew.
class PositionedDom : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  explicit PositionedDom(json& doc) : json_sax_dom_parser(doc) {}

  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    // Stored before the call below, because the base class throws from it. The position counts
    // bytes from 1; 0 means that no error was noted.
    error_byte = position;
    return json_sax_dom_parser::parse_error(position, token, error);
  }

  std::size_t error_byte = 0;
};

}  // namespace

// Reads a whole scenario file. On failure it writes one message to `err`, opening with `label`,
// and returns nothing. The cheap checks on the raw text come first, so an oversized or deeply
// nested input is turned away before a document is built from it.
std::optional<Scenario> read_scenario(std::string_view text, std::string_view label, std::ostream& err) {
  if (text.size() > max_scenario_bytes) {
    err << label << ": is larger than " << runtime::size_text(max_scenario_bytes) << "; a scenario file is far smaller\n";
    return std::nullopt;
  }
  if (const auto at = too_deep(text, max_scenario_depth)) {
    // too_deep gives an offset from 0 and json_error_line expects a byte counted from 1, hence the
    // + 1.
    err << label << ":" << json_error_line(text, *at + 1) << ": nested more than " << max_scenario_depth
        << " levels deep\n";
    return std::nullopt;
  }
  json doc;
  PositionedDom dom(doc);
  try {
    json::sax_parse(text.begin(), text.end(), &dom);
    // Inside the try block, so that problems with the content are reported below in the same way
    // as bad JSON.
    return parse_scenario(doc);
  } catch (const json::exception& e) {
    err << label << ":" << json_error_line(text, dom.error_byte) << ": not valid JSON: " << e.what() << '\n';
  } catch (const BadScenario& e) {
    // A problem with the document as a whole has no pointer and so no line. Otherwise the message
    // reads like "demo.json:12: /steps/3/frames: expected ...", with the line left out when none
    // is found.
    const int line = e.pointer.empty() ? 0 : runtime::line_of_pointer(text, e.pointer);
    err << label << (line > 0 ? ":" + std::to_string(line) : std::string()) << ": "
        << (e.pointer.empty() ? "" : e.pointer + ": ") << e.problem << '\n';
  }
  return std::nullopt;
}

// Gives the offset of the first bracket that goes deeper than `limit`, or nothing. With a limit of
// 2, "[[[" gives 2. It scans characters without recursion, so its own stack use does not grow with
// the nesting. It does not check that brackets match; the JSON parser reports that.
std::optional<std::size_t> too_deep(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Brackets inside strings are text and must not count.
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so that \" does not end the string. At the very end of the
        // text this steps past it and the loop stops.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Depth is counted before the comparison, so exactly `limit` levels are still accepted.
      if (++depth > limit) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

int json_error_line(std::string_view text, std::size_t byte) {
  int line = 1;
  // An error at the end of the input may lie past the last character, so the position is held to
  // the text's size.
  const std::size_t end = std::min(byte, text.size());
  // Stops before the byte itself, so a line break that is the offending character still belongs to
  // the line it ends.
  for (std::size_t i = 0; i + 1 < end; ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

}  // namespace app::scenario_detail
