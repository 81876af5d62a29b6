#include "app/scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>
#include <utility>

#include "platform/animator.h"
#include "platform/arg.h"
#include "platform/field_codec.h"
#include "platform/registry.h"
#include "platform/widgets.h"
#include "runtime/scene_loader.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace app {

using nlohmann::json;

// Shared lookups ---------------------------------------------------------------

platform::Component* first_component(const runtime::World& world, std::string_view class_name,
                                     const platform::GameObject* object) {
  if (object != nullptr) {
    for (const auto& c : object->components()) {
      if (c->alive() && c->class_name() == class_name) return c.get();
    }
    return nullptr;
  }
  const auto all = world.find_components(class_name);
  return all.empty() ? nullptr : all.front();
}

platform::GameObject* referenced_object(const runtime::World& world, const platform::Component& component,
                                        std::string_view field, std::optional<std::size_t> index, std::string* why) {
  auto fail = [&](std::string message) -> platform::GameObject* {
    if (why != nullptr) *why = std::move(message);
    return nullptr;
  };
  const std::string label = component.class_name() + "." + std::string(field);
  const platform::ClassInfo* info = component.class_info();
  const platform::FieldInfo* field_info = info != nullptr ? info->field(field) : nullptr;
  if (field_info == nullptr) return fail(component.class_name() + " has no field '" + std::string(field) + "'");
  // Fields only hand out their JSON form, in which a reference is the path of
  // the object it names; the path leads back to the live object.
  json value = field_info->write(component);
  std::string shown = label;
  if (index) {
    shown += "[" + std::to_string(*index) + "]";
    if (!value.is_array()) return fail(label + " is not an array");
    if (*index >= value.size()) {
      return fail(label + " has " + std::to_string(value.size()) + " entries, so no entry " + std::to_string(*index));
    }
    value = value[*index];
  }
  if (value.is_null()) return fail(shown + " is none");
  if (!value.is_string())
    return fail(shown + " does not refer to an object (it holds " + platform::json_type_name(value) + ")");
  platform::GameObject* object = world.find(value.get<std::string>());
  if (object == nullptr)
    return fail(shown + " refers to '" + value.get<std::string>() + "', which is not in the world");
  return object;
}

namespace {

// The scenario, as read from its file -----------------------------------------

struct BadScenario {
  std::string pointer;
  std::string problem;
};

/// OBJ: a path, or the object a field of a live component refers to.
struct ObjectRef {
  std::string path;  // the path form when `component` is empty
  std::string component;
  std::string field;
  std::optional<std::size_t> index;
  std::vector<std::size_t> children;

  std::string describe() const {
    std::string out = component.empty() ? path : component + "." + field;
    if (index) out += "[" + std::to_string(*index) + "]";
    for (std::size_t c : children) out += "/#" + std::to_string(c);
    return out;
  }
};

enum class Match { equals, near, contains, not_contains };

struct Expectation {
  enum class Kind {
    scene,
    active,
    field,
    animator,
    text,
    preference,
    ads,
    log,
    opened_address,
    time_scale,
    master_volume,
    position,
    exists
  };
  Kind kind = Kind::scene;
  std::optional<ObjectRef> object;
  std::string component;   // field: the class
  std::string name;        // scene, field, parameter, preference key or ad kind
  std::string value_type;  // preference: "int", "float", "string" or "" (from the value)
  Match match = Match::equals;
  json expected;  // the value, or the text looked for
  double tolerance = 1e-4;
  bool self = false;  // active: the own flag instead of the hierarchy
  std::string mark;   // ads, log: count from this mark on

  std::string describe() const {
    auto on = [&] { return object ? " on " + object->describe() : std::string(); };
    switch (kind) {
      case Kind::scene:
        return "scene";
      case Kind::active:
        return std::string(self ? "active (self) " : "active ") + object->describe();
      case Kind::field:
        return "field " + component + "." + name + on();
      case Kind::animator:
        return "animator " + name + on();
      case Kind::text:
        return "text " + object->describe();
      case Kind::preference:
        return "preference " + name;
      case Kind::ads:
        return "ads " + name + (mark.empty() ? "" : " since " + mark);
      case Kind::log:
        return "log" + std::string(mark.empty() ? "" : " since " + mark);
      case Kind::opened_address:
        return "opened_address";
      case Kind::time_scale:
        return "time_scale";
      case Kind::master_volume:
        return "master_volume";
      case Kind::position:
        return "position " + object->describe();
      case Kind::exists:
        return "exists " + object->describe();
    }
    return "?";
  }
};

struct AdSettings {
  std::optional<bool> rewarded_available;
  std::optional<bool> rewarded_completed;
  std::optional<std::string> rewarded_advertiser;
  std::optional<int> rewarded_delay_frames;
};

struct Step {
  enum class Kind {
    frames,
    seconds,
    until,
    call,
    click,
    pointer_down,
    pointer_up,
    touches,
    mouse,
    axes,
    button,
    time_scale,
    set_active,
    ads,
    log,
    mark,
    expect
  };
  Kind kind = Kind::frames;
  std::uint64_t frames = 0;
  double seconds = 0.0;  // seconds, until: within
  Expectation expectation;
  std::optional<ObjectRef> object;
  std::string component;
  std::string operation;
  platform::ArgKind arg_kind = platform::ArgKind::none;
  platform::Arg arg;                    // every kind but object
  std::optional<ObjectRef> arg_object;  // object kind: resolved when the step runs
  platform::PointerEvent pointer_event;
  std::vector<platform::Touch> touches;
  platform::Vec2 mouse{0, 0};
  std::vector<std::pair<std::string, float>> axes;
  std::vector<std::pair<std::string, bool>> buttons;
  float number = 0.0f;
  bool flag = false;
  std::string text;  // log note, mark name
  AdSettings ads;

  std::string describe() const {
    auto fmt = [](double v) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%g", v);
      return std::string(buffer);
    };
    switch (kind) {
      case Kind::frames:
        return "frames " + std::to_string(frames);
      case Kind::seconds:
        return "seconds " + fmt(seconds);
      case Kind::until:
        return "until " + expectation.describe();
      case Kind::call:
        return "call " + component + "." + operation + (object ? " on " + object->describe() : std::string());
      case Kind::click:
        return "click " + object->describe();
      case Kind::pointer_down:
        return "pointer_down " + object->describe();
      case Kind::pointer_up:
        return "pointer_up " + object->describe();
      case Kind::touches:
        return "touches";
      case Kind::mouse:
        return "mouse";
      case Kind::axes:
        return "axes";
      case Kind::button:
        return "button";
      case Kind::time_scale:
        return "time_scale " + fmt(number);
      case Kind::set_active:
        return "set_active " + object->describe() + (flag ? " true" : " false");
      case Kind::ads:
        return "ads";
      case Kind::log:
        return "log";
      case Kind::mark:
        return "mark " + text;
      case Kind::expect:
        return "expect " + expectation.describe();
    }
    return "?";
  }
};

struct Scenario {
  std::string description;
  std::string scene;
  std::vector<std::pair<std::string, json>> preferences;
  std::optional<std::uint64_t> seed;
  std::optional<double> frame_time;
  std::vector<Step> steps;
};

std::string format_number(double v);

// Reading and checking the file --------------------------------------------------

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
  platform::GameObject* find_object(std::string_view) const override { return nullptr; }
};

class Parser {
 public:
  Scenario parse(const json& doc) {
    if (!doc.is_object()) fail("", "a scenario is a JSON object");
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
        const std::string at = "/preferences/" + runtime::escape_pointer_token(key);
        if (value.is_number_integer()) {
          need_int(value, at);
        } else if (value.is_number_float()) {
          need_float(value, at);
        } else if (!value.is_string()) {
          fail(at, "a preference is an int, a float or a string, found " + type(value));
        }
        s.preferences.emplace_back(key, value);
      }
    }
    if (doc.contains("seed")) s.seed = need_count(doc["seed"], "/seed");
    if (doc.contains("frame_time")) {
      const double t = need_number(doc["frame_time"], "/frame_time");
      if (!(t >= min_frame_time && t <= max_frame_time))
        fail("/frame_time", "the frame time must be from " + format_number(min_frame_time) + " to " +
                                format_number(max_frame_time) + " second");
      s.frame_time = t;
    }
    if (!doc.contains("steps")) fail("/steps", "a scenario needs an array of steps");
    const json& steps = doc["steps"];
    if (!steps.is_array()) fail("/steps", "expected an array of steps, found " + type(steps));
    for (std::size_t i = 0; i < steps.size(); ++i)
      s.steps.push_back(parse_step(steps[i], "/steps/" + std::to_string(i)));
    return s;
  }

 private:
  [[noreturn]] static void fail(std::string pointer, std::string problem) {
    throw BadScenario{std::move(pointer), std::move(problem)};
  }
  static std::string type(const json& j) { return platform::json_type_name(j); }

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
  static const json& need_key(const json& j, const std::string& at, const char* key, std::string_view what) {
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
  static double need_number(const json& j, const std::string& at) {
    if (!j.is_number()) fail(at, "expected a number, found " + type(j));
    const double v = j.get<double>();
    if (!std::isfinite(v)) fail(at, "expected a finite number");
    return v;
  }
  // The engine holds these values as floats; a double beyond a float's range
  // would not convert.
  static float need_float(const json& j, const std::string& at) {
    const double v = need_number(j, at);
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
      fail(at, "the number " + j.dump() + " is out of range");
    }
    return static_cast<float>(v);
  }
  static int need_int(const json& j, const std::string& at) {
    if (!j.is_number_integer()) fail(at, "expected an int, found " + type(j));
    if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                               : (j.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                  j.get<std::int64_t>() > std::numeric_limits<int>::max())) {
      fail(at, "the int " + j.dump() + " is out of range");
    }
    return j.get<int>();
  }
  static std::uint64_t need_count(const json& j, const std::string& at) {
    if (!j.is_number_unsigned() && !(j.is_number_integer() && j.get<std::int64_t>() >= 0)) {
      fail(at, "expected a non-negative int, found " + (j.is_number_integer() ? j.dump() : type(j)));
    }
    return j.get<std::uint64_t>();
  }
  static double need_seconds(const json& j, const std::string& at) {
    const double v = need_number(j, at);
    if (v < 0) fail(at, "a duration cannot be negative");
    return v;
  }
  static platform::Vec2 need_vec2(const json& j, const std::string& at) {
    if (!j.is_array() || j.size() != 2) fail(at, "expected [x, y], found " + type(j));
    return {need_float(j[0], at + "/0"), need_float(j[1], at + "/1")};
  }
  static const platform::ClassInfo& need_class(const json& j, const std::string& at) {
    const std::string name = need_string(j, at);
    const platform::ClassInfo* info = platform::registry().find(name);
    if (info == nullptr) fail(at, "unknown class '" + name + "'");
    return *info;
  }
  static const platform::FieldInfo& need_field(const platform::ClassInfo& info, const json& j, const std::string& at) {
    const std::string name = need_string(j, at);
    const platform::FieldInfo* field = info.field(name);
    if (field == nullptr) fail(at, "class " + info.name() + " has no field '" + name + "'");
    return *field;
  }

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
      const bool is_array = field.type.rfind("array of ", 0) == 0;
      const std::string element = is_array ? field.type.substr(9) : field.type;
      if (element != "object reference" && element != "component reference") {
        fail(at + "/field", info.name() + "." + field.name + " is a " + field.type + ", not a reference to an object");
      }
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

  void need_mark(const json& j, const std::string& at, std::string& out) {
    out = need_string(j, at);
    if (!marks_.contains(out)) fail(at, "no earlier step sets the mark '" + out + "'");
  }

  // Exactly one of `keys` must be present; returns it.
  static std::string one_of(const json& j, const std::string& at, std::initializer_list<std::string_view> keys,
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
                                                                   {"exists", Kind::exists}};
    std::string kind_key;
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
           "opened_address, time_scale, master_volume, position, exists");
    }
    Expectation e;
    e.kind = kinds.at(kind_key);
    const std::string kat = at + "/" + kind_key;
    const json& v = j[kind_key];
    auto expected_is = [&] { e.expected = need_key(j, at, "is", "this expectation"); };
    auto tolerance = [&] {
      if (!j.contains("tolerance")) return;
      e.tolerance = need_number(j["tolerance"], at + "/tolerance");
      if (e.tolerance < 0) fail(at + "/tolerance", "a tolerance cannot be negative");
    };
    switch (e.kind) {
      case Kind::scene:
        only_keys(j, at, {"scene"}, "a scene expectation");
        e.expected = need_string(v, kat);
        break;
      case Kind::active:
        only_keys(j, at, {"active", "is", "self"}, "an active expectation");
        e.object = parse_object(v, kat);
        expected_is();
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
        const platform::ClassInfo& info = need_class(need_key(v, kat, "component", "a field"), kat + "/component");
        e.component = info.name();
        e.name = need_field(info, need_key(v, kat, "name", "a field"), kat + "/name").name;
        if (v.contains("object")) e.object = parse_object(v["object"], kat + "/object");
        if (one_of(j, at, {"is", "near"}, "a field expectation") == "near") {
          e.match = Match::near;
          e.expected = j["near"];
          const bool numeric = e.expected.is_number() || (e.expected.is_array() && !e.expected.empty() &&
                                                          std::all_of(e.expected.begin(), e.expected.end(),
                                                                      [](const json& x) { return x.is_number(); }));
          if (!numeric) fail(at + "/near", "\"near\" takes a number or an array of numbers");
          tolerance();
        } else {
          if (j.contains("tolerance")) fail(at + "/tolerance", "\"tolerance\" goes with \"near\"");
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
          std::string known;
          for (const char* k : ad_kinds) known += (known.empty() ? "" : ", ") + std::string(k);
          fail(kat + "/kind", "unknown ad request kind '" + e.name + "' (expected " + known + ")");
        }
        e.expected = need_count(need_key(v, kat, "count", "an ads expectation"), kat + "/count");
        if (v.contains("since_step_mark")) need_mark(v["since_step_mark"], kat + "/since_step_mark", e.mark);
        break;
      case Kind::log: {
        only_keys(j, at, {"log"}, "a log expectation");
        if (!v.is_object()) fail(kat, "expected {\"contains\"} or {\"not_contains\"}, found " + type(v));
        only_keys(v, kat, {"contains", "not_contains", "since_step_mark"}, "a log expectation");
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
        only_keys(j, at, {kind_key, "tolerance"}, "this expectation");
        e.expected = need_number(v, kat);
        tolerance();
        break;
      case Kind::position:
        only_keys(j, at, {"position", "is", "tolerance"}, "a position expectation");
        e.object = parse_object(v, kat);
        expected_is();
        if (!e.expected.is_array() || e.expected.size() != 3) fail(at + "/is", "expected [x, y, z]");
        for (std::size_t i = 0; i < 3; ++i) need_number(e.expected[i], at + "/is/" + std::to_string(i));
        tolerance();
        break;
    }
    return e;
  }

  void parse_call(const json& j, const std::string& at, Step& step) {
    if (!j.is_object()) fail(at, "expected {\"component\", \"operation\"}, found " + type(j));
    only_keys(j, at, {"object", "component", "operation", "arg"}, "a call");
    const platform::ClassInfo& info = need_class(need_key(j, at, "component", "a call"), at + "/component");
    step.component = info.name();
    step.operation = need_string(need_key(j, at, "operation", "a call"), at + "/operation");
    const platform::OperationInfo* op = info.operation(step.operation);
    if (op == nullptr) fail(at + "/operation", "class " + info.name() + " has no operation '" + step.operation + "'");
    if (j.contains("object")) step.object = parse_object(j["object"], at + "/object");
    step.arg_kind = op->arg;
    const json arg = j.value("arg", json());
    if (op->arg == platform::ArgKind::object) {
      if (!arg.is_null()) step.arg_object = parse_object(arg, at + "/arg");
      return;
    }
    if (op->arg != platform::ArgKind::none && !j.contains("arg")) {
      fail(at, info.name() + "." + step.operation + " takes " + platform::arg_kind_name(op->arg) +
                   " argument: give \"arg\"");
    }
    try {
      step.arg = platform::read_arg(op->arg, arg, NoScene{}, at + "/arg");
    } catch (const platform::FieldError& e) {
      fail(e.pointer, e.what());
    }
  }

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
                                                                   {"expect", Kind::expect}};
    std::string key;
    for (const auto& [k, value] : j.items()) {
      if (!kinds.contains(k)) continue;
      if (!key.empty()) fail(at, "a step does one thing (found \"" + key + "\" and \"" + k + "\")");
      key = k;
    }
    if (key.empty()) {
      fail(at,
           "a step needs one of frames, seconds, until, call, click, pointer_down, pointer_up, touches, mouse, "
           "axes, button, time_scale, set_active, ads, log, mark, expect");
    }
    Step step;
    step.kind = kinds.at(key);
    const std::string kat = at + "/" + key;
    const json& v = j[key];
    const std::string what = "a '" + key + "' step";
    switch (step.kind) {
      case Kind::frames:
        only_keys(j, at, {"frames"}, what);
        step.frames = need_count(v, kat);
        break;
      case Kind::seconds:
        only_keys(j, at, {"seconds"}, what);
        step.seconds = need_seconds(v, kat);
        break;
      case Kind::until:
        only_keys(j, at, {"until", "within_seconds"}, what);
        step.expectation = parse_expectation(v, kat);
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
        only_keys(j, at, {key, "pointer_id", "position"}, what);
        step.object = parse_object(v, kat);
        if (j.contains("pointer_id")) step.pointer_event.pointer_id = need_int(j["pointer_id"], at + "/pointer_id");
        if (j.contains("position")) step.pointer_event.position = need_vec2(j["position"], at + "/position");
        break;
      case Kind::touches:
        only_keys(j, at, {"touches"}, what);
        if (!v.is_array()) fail(kat, "expected an array of touches, found " + type(v));
        for (std::size_t i = 0; i < v.size(); ++i) {
          const std::string tat = kat + "/" + std::to_string(i);
          if (!v[i].is_object()) fail(tat, "expected a touch {\"id\", \"position\"}, found " + type(v[i]));
          only_keys(v[i], tat, {"id", "position"}, "a touch");
          platform::Touch touch;
          touch.finger_id = need_int(need_key(v[i], tat, "id", "a touch"), tat + "/id");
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
      case Kind::mark:
        only_keys(j, at, {"mark"}, what);
        step.text = need_string(v, kat);
        if (step.text.empty()) fail(kat, "a mark needs a name");
        marks_.insert(step.text);
        break;
    }
    return step;
  }

  std::set<std::string, std::less<>> marks_;
};

// Running -----------------------------------------------------------------------

std::string format_number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

/// A JSON value as a reader wants to see it: floats shortened, arrays spaced.
/// Game strings need not be valid UTF-8 (a text cut inside a character); the
/// bad bytes show as U+FFFD instead of ending the run.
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

/// Equality with numbers compared within `tolerance`, also inside arrays and objects.
bool same(const json& expected, const json& got, double tolerance) {
  if (expected.is_number() && got.is_number()) {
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
    if (expected.size() != got.size()) return false;
    for (const auto& [k, v] : expected.items()) {
      if (!got.contains(k) || !same(v, got[k], tolerance)) return false;
    }
    return true;
  }
  return expected == got;
}

struct Verdict {
  bool ok = false;
  std::string expected;
  std::string got;
  std::string error;  // set when the expectation could not be evaluated at all
};

class Session {
 public:
  Session(runtime::World& world, std::string label, std::ostream& out)
      : world_(world), label_(std::move(label)), out_(out) {}

  void run(const Scenario& scenario) {
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
      const Step& step = scenario.steps[i];
      if (!run_step(i, step)) {
        const std::size_t left = scenario.steps.size() - i - 1;
        if (left > 0) {
          out_ << label_ << ": stopped at step " << i << "; " << left << (left == 1 ? " later step" : " later steps")
               << " not run\n";
        }
        return;
      }
    }
  }

  int passed() const { return passed_; }
  int failed() const { return failed_; }

  void fail_setup(const std::string& message) {
    out_ << label_ << ": " << message << '\n';
    ++failed_;
  }

 private:
  struct Mark {
    std::size_t ads = 0;
    std::size_t log_lines = 0;
  };

  void report(std::size_t index, const Step& step, const std::string& message) {
    out_ << label_ << ": step " << index << " (" << step.describe() << "): " << message << '\n';
  }

  // Returns false when the scenario cannot go on.
  bool run_step(std::size_t index, const Step& step) {
    using Kind = Step::Kind;
    switch (step.kind) {
      case Kind::expect: {
        const Verdict v = evaluate(step.expectation);
        if (v.ok) {
          ++passed_;
        } else {
          ++failed_;
          report(index, step, v.error.empty() ? "expected " + v.expected + ", got " + v.got : v.error);
        }
        return true;
      }
      case Kind::until: {
        // Checked before every frame, so an expectation that already holds costs no frame.
        const double end = world_.clock().unscaled_time() + step.seconds;
        while (true) {
          const Verdict v = evaluate(step.expectation);
          if (v.ok) {
            ++passed_;
            return true;
          }
          if (world_.clock().unscaled_time() >= end - 1e-9) {
            ++failed_;
            const std::string within = " within " + format_number(step.seconds) + " s";
            report(index, step,
                   v.error.empty() ? "expected " + v.expected + within + ", got " + v.got
                                   : "not reached" + within + ": " + v.error);
            return false;
          }
          world_.step();
        }
      }
      default: {
        std::string error;
        if (perform(step, error)) return true;
        ++failed_;
        report(index, step, error);
        return false;
      }
    }
  }

  platform::GameObject* resolve(const ObjectRef& ref, std::string& error) const {
    platform::GameObject* object = nullptr;
    if (ref.component.empty()) {
      object = world_.find(ref.path);
      if (object == nullptr) {
        error = "no object at path '" + ref.path + "'";
        return nullptr;
      }
    } else {
      const platform::Component* c = first_component(world_, ref.component);
      if (c == nullptr) {
        error = "no live " + ref.component + " component";
        return nullptr;
      }
      object = referenced_object(world_, *c, ref.field, ref.index, &error);
      if (object == nullptr) return nullptr;
    }
    for (std::size_t i : ref.children) {
      if (i >= object->child_count()) {
        error = "'" + object->path() + "' has " + std::to_string(object->child_count()) + " children, so no child " +
                std::to_string(i);
        return nullptr;
      }
      object = &object->child(static_cast<std::ptrdiff_t>(i));
    }
    return object;
  }

  platform::Component* component_for(const std::optional<ObjectRef>& on, const std::string& class_name,
                                     std::string& error) const {
    if (!on) {
      platform::Component* c = first_component(world_, class_name);
      if (c == nullptr) error = "no live " + class_name + " component";
      return c;
    }
    platform::GameObject* object = resolve(*on, error);
    if (object == nullptr) return nullptr;
    platform::Component* c = first_component(world_, class_name, object);
    if (c == nullptr) error = "'" + object->path() + "' has no " + class_name + " component";
    return c;
  }

  bool perform(const Step& step, std::string& error) {
    using Kind = Step::Kind;
    switch (step.kind) {
      case Kind::frames:
        world_.step_frames(step.frames);
        return true;
      case Kind::seconds:
        world_.step_seconds(step.seconds);
        return true;
      case Kind::call: {
        platform::Component* c = component_for(step.object, step.component, error);
        if (c == nullptr) return false;
        platform::Arg arg = step.arg;
        if (step.arg_kind == platform::ArgKind::object) {
          platform::GameObject* target = nullptr;
          if (step.arg_object) {
            target = resolve(*step.arg_object, error);
            if (target == nullptr) return false;
          }
          arg = platform::Ref<platform::GameObject>(target);
        }
        // A failure inside the operation is the engine's to log, as for any
        // binding; scenarios look for it with a log expectation.
        platform::call_operation(*c, step.operation, arg);
        return true;
      }
      case Kind::click:
      case Kind::pointer_down:
      case Kind::pointer_up: {
        platform::GameObject* object = resolve(*step.object, error);
        if (object == nullptr) return false;
        if (step.kind == Kind::click) {
          world_.queue_click(*object);
        } else if (step.kind == Kind::pointer_down) {
          world_.queue_pointer_down(*object, step.pointer_event);
        } else {
          world_.queue_pointer_up(*object, step.pointer_event);
        }
        world_.step();
        return true;
      }
      case Kind::touches:
        world_.input().set_touches(step.touches);
        return true;
      case Kind::mouse:
        world_.input().set_mouse_position(step.mouse);
        return true;
      case Kind::axes:
        for (const auto& [name, value] : step.axes) world_.input().set_axis(name, value);
        return true;
      case Kind::button:
        for (const auto& [name, held] : step.buttons) world_.input().set_button(name, held);
        return true;
      case Kind::time_scale:
        world_.clock().set_time_scale(step.number);
        return true;
      case Kind::set_active: {
        platform::GameObject* object = resolve(*step.object, error);
        if (object == nullptr) return false;
        object->set_active(step.flag);
        return true;
      }
      case Kind::ads: {
        auto& ads = world_.ads();
        if (step.ads.rewarded_available) ads.set_rewarded_available(*step.ads.rewarded_available);
        if (step.ads.rewarded_delay_frames) ads.set_rewarded_delay_frames(*step.ads.rewarded_delay_frames);
        // The service sets the result as a pair; keep the half not given.
        if (step.ads.rewarded_completed) rewarded_completed_ = *step.ads.rewarded_completed;
        if (step.ads.rewarded_advertiser) rewarded_advertiser_ = *step.ads.rewarded_advertiser;
        if (step.ads.rewarded_completed || step.ads.rewarded_advertiser) {
          ads.set_rewarded_result(rewarded_completed_, rewarded_advertiser_);
        }
        return true;
      }
      case Kind::log:
        out_ << label_ << ": " << step.text << '\n';
        return true;
      case Kind::mark:
        marks_[step.text] = Mark{world_.ads().requests().size(), world_.log().lines().size()};
        return true;
      case Kind::until:
      case Kind::expect:
        break;
    }
    return true;
  }

  std::size_t log_start(const Expectation& e) const { return e.mark.empty() ? 0 : marks_.at(e.mark).log_lines; }

  Verdict evaluate(const Expectation& e) const {
    using Kind = Expectation::Kind;
    Verdict v;
    auto compare = [&](const json& got, double tolerance) {
      v.expected = show(e.expected);
      v.got = show(got);
      v.ok = same(e.expected, got, tolerance);
      return v;
    };
    auto object = [&]() -> platform::GameObject* { return resolve(*e.object, v.error); };
    switch (e.kind) {
      case Kind::scene:
        return compare(world_.current_scene(), 0.0);
      case Kind::active: {
        platform::GameObject* o = object();
        if (o == nullptr) return v;
        return compare(e.self ? o->active_self() : o->active_in_hierarchy(), 0.0);
      }
      case Kind::exists: {
        std::string ignored;
        return compare(resolve(*e.object, ignored) != nullptr, 0.0);
      }
      case Kind::field: {
        platform::Component* c = component_for(e.object, e.component, v.error);
        if (c == nullptr) return v;
        const platform::FieldInfo* field = c->class_info() != nullptr ? c->class_info()->field(e.name) : nullptr;
        if (field == nullptr) {
          v.error = c->class_name() + " on '" + c->game_object().path() + "' has no field '" + e.name + "'";
          return v;
        }
        const json got = field->write(*c);
        if (e.match == Match::near) {
          compare(got, e.tolerance);
          v.expected += " (within " + format_number(e.tolerance) + ")";
          return v;
        }
        return compare(got, 1e-4);
      }
      case Kind::animator: {
        platform::Animator* animator = nullptr;
        if (e.object) {
          platform::GameObject* o = object();
          if (o == nullptr) return v;
          animator = o->get_component<platform::Animator>();
          if (animator == nullptr) {
            v.error = "'" + o->path() + "' has no Animator";
            return v;
          }
        } else {
          const auto all = world_.find_all<platform::Animator>();
          if (all.empty()) {
            v.error = "no live Animator component";
            return v;
          }
          animator = all.front();
        }
        const platform::AnimatorParameter* p = animator->find(e.name);
        if (p == nullptr) {
          v.error = "the Animator on '" + animator->game_object().path() + "' has no parameter '" + e.name + "'";
          return v;
        }
        using PK = platform::AnimatorParameter::Kind;
        switch (p->kind) {
          case PK::boolean:
          case PK::trigger:
            return compare(p->flag, 0.0);
          case PK::integer:
            return compare(p->integer, 1e-4);
          case PK::number:
            return compare(p->number, 1e-4);
        }
        return v;
      }
      case Kind::text: {
        platform::GameObject* o = object();
        if (o == nullptr) return v;
        const auto* text = o->get_component<platform::Text>();
        if (text == nullptr) {
          v.error = "'" + o->path() + "' has no Text";
          return v;
        }
        if (e.match == Match::contains) {
          v.expected = "a text containing " + show(e.expected);
          v.got = show(text->text);
          v.ok = text->text.find(e.expected.get<std::string>()) != std::string::npos;
          return v;
        }
        return compare(text->text, 0.0);
      }
      case Kind::preference: {
        const platform::PreferenceStore& store = world_.preferences();
        if (!store.has_key(e.name)) {
          // An absent int reads 0, so "is": 0 holds for an absent int key.
          if (e.value_type == "int" && !e.expected.is_null()) return compare(store.get_int(e.name), 0.0);
          return compare(nullptr, 0.0);
        }
        if (e.value_type == "int") return compare(store.get_int(e.name), 0.0);
        if (e.value_type == "float") return compare(store.get_float(e.name), 1e-4);
        if (e.value_type == "string") return compare(store.get_string(e.name), 0.0);
        v.expected = "no value";
        v.got = "a stored value";
        return v;
      }
      case Kind::ads: {
        const auto& requests = world_.ads().requests();
        const std::size_t start = e.mark.empty() ? 0 : marks_.at(e.mark).ads;
        std::size_t count = 0;
        for (std::size_t i = start; i < requests.size(); ++i) count += requests[i].kind == e.name ? 1 : 0;
        return compare(count, 0.0);
      }
      case Kind::log: {
        const auto& lines = world_.log().lines();
        const std::string& needle = e.expected.get_ref<const std::string&>();
        const std::size_t start = log_start(e);
        for (std::size_t i = start; i < lines.size(); ++i) {
          if (lines[i].text.find(needle) == std::string::npos) continue;
          if (e.match == Match::contains) {
            v.ok = true;
            return v;
          }
          v.expected = "no log line containing " + show(needle);
          v.got = show(lines[i].text);
          return v;
        }
        if (e.match == Match::not_contains) {
          v.ok = true;
          return v;
        }
        v.expected = "a log line containing " + show(needle);
        const std::size_t n = lines.size() - start;
        v.got = std::to_string(n) + (n == 1 ? " line" : " lines") + " without it";
        if (n > 0) v.got += " (last: " + show(lines.back().text) + ")";
        return v;
      }
      case Kind::opened_address: {
        const auto& opened = world_.device().opened_addresses();
        const std::string& needle = e.expected.get_ref<const std::string&>();
        for (const auto& address : opened) {
          if (address.find(needle) != std::string::npos) {
            v.ok = true;
            return v;
          }
        }
        v.expected = "an opened address containing " + show(needle);
        v.got = opened.empty() ? "no address opened" : show(json(opened));
        return v;
      }
      case Kind::time_scale:
        return compare(world_.clock().time_scale(), e.tolerance);
      case Kind::master_volume:
        return compare(world_.mixer().master_volume(), e.tolerance);
      case Kind::position: {
        platform::GameObject* o = object();
        if (o == nullptr) return v;
        const platform::Vec3 p = o->transform().position();
        return compare(json::array({p.x, p.y, p.z}), e.tolerance);
      }
    }
    return v;
  }

  runtime::World& world_;
  std::string label_;
  std::ostream& out_;
  std::map<std::string, Mark, std::less<>> marks_;
  int passed_ = 0;
  int failed_ = 0;
  bool rewarded_completed_ = true;  // the headless service's defaults
  std::string rewarded_advertiser_ = "HeadlessAds";
};

// Copying, comparing and printing JSON values recurse, so a file nested a
// million deep would overflow the stack long after it parsed. This finds the
// first bracket that goes too deep, before anything is parsed.
std::optional<std::size_t> too_deep(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

int json_error_line(std::string_view text, std::size_t byte) {
  int line = 1;
  const std::size_t end = std::min(byte, text.size());
  for (std::size_t i = 0; i + 1 < end; ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

}  // namespace

// The runner ------------------------------------------------------------------------

ScenarioRunner::ScenarioRunner(ScenarioSettings settings, std::ostream& out, std::ostream& err)
    : settings_(std::move(settings)), out_(out), err_(err) {}

ScenarioOutcome ScenarioRunner::run_file(const std::filesystem::path& file) {
  const std::string label = file.string();
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    err_ << label << ": is a folder, not a scenario file\n";
    return {ScenarioOutcome::Status::bad_file, 0, 0};
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err_ << label << ": cannot read the scenario file\n";
    return {ScenarioOutcome::Status::bad_file, 0, 0};
  }
  // Read at most one byte past the limit: a device such as /dev/zero never ends.
  std::string text(max_scenario_bytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) {
    err_ << label << ": cannot read the scenario file\n";
    return {ScenarioOutcome::Status::bad_file, 0, 0};
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  return run_text(text, label);
}

ScenarioOutcome ScenarioRunner::run_text(std::string_view text, std::string_view label_view) {
  const std::string label(label_view);
  ScenarioOutcome outcome;
  Scenario scenario;
  if (text.size() > max_scenario_bytes) {
    err_ << label << ": larger than " << (max_scenario_bytes >> 20) << " MiB; a scenario file is far smaller\n";
    outcome.status = ScenarioOutcome::Status::bad_file;
    return outcome;
  }
  if (const auto at = too_deep(text, max_scenario_depth)) {
    err_ << label << ":" << json_error_line(text, *at + 1) << ": nested more than " << max_scenario_depth
         << " levels deep\n";
    outcome.status = ScenarioOutcome::Status::bad_file;
    return outcome;
  }
  try {
    const json doc = json::parse(text.begin(), text.end());
    scenario = Parser{}.parse(doc);
  } catch (const json::parse_error& e) {
    err_ << label << ":" << json_error_line(text, e.byte) << ": not valid JSON: " << e.what() << '\n';
    outcome.status = ScenarioOutcome::Status::bad_file;
    return outcome;
  } catch (const BadScenario& e) {
    const int line = e.pointer.empty() ? 0 : runtime::line_of_pointer(text, e.pointer);
    err_ << label << (line > 0 ? ":" + std::to_string(line) : std::string()) << ": "
         << (e.pointer.empty() ? "" : e.pointer + ": ") << e.problem << '\n';
    outcome.status = ScenarioOutcome::Status::bad_file;
    return outcome;
  }

  runtime::WorldConfig config;
  config.content_dir = settings_.content_dir;
  if (settings_.preferences_path) {
    std::string report;
    config.preferences = runtime::SqlitePreferenceStore::open(*settings_.preferences_path, &report);
    if (!report.empty()) err_ << report << '\n';
  }
  config.seed = settings_.seed.value_or(scenario.seed.value_or(1));
  config.frame_time = settings_.frame_time.value_or(scenario.frame_time.value_or(0.02));
  config.settings = settings_.settings;
  config.echo_log = settings_.echo_log;
  runtime::World world(std::move(config));

  for (const auto& [key, value] : scenario.preferences) {
    if (value.is_number_integer()) {
      world.preferences().set_int(key, value.get<int>());
    } else if (value.is_number()) {
      world.preferences().set_float(key, value.get<float>());
    } else {
      world.preferences().set_string(key, value.get<std::string>());
    }
  }

  Session session(world, label, out_);
  const std::size_t log_before = world.log().lines().size();
  if (world.open_scene(scenario.scene)) {
    session.run(scenario);
  } else {
    std::string why = "the scene file was refused";
    if (world.log().lines().size() > log_before) why = world.log().lines().back().text;
    session.fail_setup("cannot open scene '" + scenario.scene + "': " + why);
  }
  outcome.passed = session.passed();
  outcome.failed = session.failed();
  outcome.status = outcome.failed > 0 ? ScenarioOutcome::Status::failed : ScenarioOutcome::Status::passed;
  out_ << label << ": " << outcome.passed << " passed, " << outcome.failed << " failed\n";
  return outcome;
}

int run_scenarios(const std::vector<std::filesystem::path>& files, const ScenarioSettings& settings, std::ostream& out,
                  std::ostream& err) {
  ScenarioRunner runner(settings, out, err);
  bool any_bad = false;
  bool any_failed = false;
  for (const auto& file : files) {
    const ScenarioOutcome outcome = runner.run_file(file);
    any_bad = any_bad || outcome.status == ScenarioOutcome::Status::bad_file;
    any_failed = any_failed || outcome.status == ScenarioOutcome::Status::failed;
  }
  if (any_bad) return 2;
  return any_failed ? 1 : 0;
}

}  // namespace app
