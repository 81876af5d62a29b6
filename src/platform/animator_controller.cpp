/*
 * Turns the JSON form of an animator controller into an AnimatorController and refuses anything
 * malformed with a FieldError that carries a JSON pointer to the bad value. The field codec hands
 * an inline object to parse_animator_controller, which runs a Parser over a fresh controller. The
 * parser works top down, and the order matters: parameters come before layers because conditions
 * look them up, and a layer's state names come before its transitions because those are stored as
 * state indices. Names are thus resolved to indices during parsing. The hash and easing functions
 * stand apart from the parser.
 */
#include "platform/animator_controller.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "platform/tweens.h"

namespace platform {

// 32-bit FNV-1a: each byte is xored in, then the hash is multiplied by the FNV prime. The
// arithmetic is unsigned, so overflow wraps modulo 2^32 instead of being undefined.
int animator_hash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    // Without the cast, a byte of 128 or more would be sign-extended where char is signed, and a
    // non-ASCII name would hash differently from platform to platform.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  int out;
  // Copies the bits unchanged, so a hash with its top bit set comes out as a negative int.
  std::memcpy(&out, &h, sizeof out);
  return out;
}

namespace {

using nlohmann::json;

// Each object is passed through here before its members are read, so callers may use contains()
// and [] on it knowing that it is an object. A misspelt optional key becomes an error rather than
// a silently kept default.
void only_keys(const json& j, const std::string& at, std::initializer_list<const char*> keys, const char* what) {
  if (!j.is_object()) throw FieldError(at, std::string("expected ") + what + " object, found " + json_type_name(j));
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known) throw FieldError(at + "/" + escape_pointer_token(key), "unknown key '" + key + "' in " + what);
  }
}

std::string need_name(const json& j, const std::string& at, const char* what) {
  if (!j.is_string() || j.get<std::string>().empty())
    throw FieldError(at, std::string(what) + " needs a non-empty string name");
  return j.get<std::string>();
}

// Rethrows read_float's error with the same message but with `at` as the pointer, since read_float
// is not told where in the document the value sits.
float number_at(const json& j, const std::string& at) {
  try {
    return read_float(j);
  } catch (const FieldError& e) {
    throw FieldError(at, e.what());
  }
}

bool bool_at(const json& j, const std::string& at) {
  if (!j.is_boolean()) throw FieldError(at, "expected a bool, found " + json_type_name(j));
  return j.get<bool>();
}

// Fills the controller it is given in place. A throw leaves that controller half filled, so it
// must be discarded then.
class Parser {
 public:
  explicit Parser(AnimatorController& out) : c_(out) {}

  void controller(const json& j) {
    only_keys(j, "", {"$schema", "format", "parameters", "layers"}, "an animator controller");
    // The contains() test has to come first: on a const json, [] with a missing key is undefined
    // behaviour.
    if (!j.contains("format") || j["format"] != animator_controller_format) {
      throw FieldError("/format",
                       "an animator controller needs \"format\": " + std::to_string(animator_controller_format));
    }
    if (j.contains("parameters")) {
      try {
        FieldCodec<std::vector<AnimatorParameter>>::read(c_.parameters, j["parameters"], no_scene_);
      } catch (const FieldError& e) {
        // The codec's pointer is relative to the parameters value, so the prefix makes it relative
        // to the controller's root.
        throw FieldError("/parameters" + e.pointer, e.what());
      }
    }
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
      throw FieldError("/layers", "an animator controller needs an array of at least one layer");
    const json& layers = j["layers"];
    for (std::size_t i = 0; i < layers.size(); ++i) layer(layers[i], "/layers/" + std::to_string(i), i);
  }

 private:
  class NoScene final : public FieldContext {
   public:
    GameObject* find_object(std::string_view) const override { return nullptr; }
  };

  void layer(const json& j, const std::string& at, std::size_t index) {
    only_keys(j, at, {"name", "weight", "default", "states", "anyState"}, "a layer");
    // The reference stays valid for the whole function, because the next layer is appended only
    // after this one has returned.
    AnimatorLayer& l = c_.layers.emplace_back();
    l.name = j.contains("name") ? need_name(j["name"], at + "/name", "a layer") : "Layer " + std::to_string(index);
    // Unless a weight is given, only the first layer starts out moving objects; later ones wait at
    // 0 until their weight is raised.
    l.weight = index == 0 ? 1.0f : 0.0f;
    if (j.contains("weight")) {
      l.weight = number_at(j["weight"], at + "/weight");
      // Written as a negated range so that NaN, for which every comparison is false, is refused
      // too.
      if (!(l.weight >= 0.0f && l.weight <= 1.0f)) throw FieldError(at + "/weight", "a layer weight is 0..1");
    }
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
      throw FieldError(at + "/states", "a layer needs an array of at least one state");
    const json& states = j["states"];
    // Names first, so that transitions may lead to states listed after them.
    for (std::size_t i = 0; i < states.size(); ++i) {
      const std::string sat = at + "/states/" + std::to_string(i);
      only_keys(states[i], sat, {"name", "length", "loop", "events", "transitions", "pose"}, "a state");
      if (!states[i].contains("name")) throw FieldError(sat, "a state needs a name");
      AnimatorState& s = l.states.emplace_back();
      s.name = need_name(states[i]["name"], sat + "/name", "a state");
      s.hash = animator_hash(s.name);
      // Compares the new state with those before it; the bound k + 1 < size leaves out the new
      // state itself, which is last. Names must be unique within the layer because transitions
      // find their target by name.
      for (std::size_t k = 0; k + 1 < l.states.size(); ++k) {
        if (l.states[k].name == s.name) throw FieldError(sat + "/name", "duplicate state name '" + s.name + "'");
      }
    }
    // The second pass adds no states, so the references into l.states handed to state() cannot be
    // invalidated by growth.
    for (std::size_t i = 0; i < states.size(); ++i)
      state(states[i], at + "/states/" + std::to_string(i), l, l.states[i]);
    if (j.contains("default")) l.defaultState = state_index(l, j["default"], at + "/default");
    if (j.contains("anyState")) transitions(j["anyState"], at + "/anyState", l, l.anyState);
  }

  void state(const json& j, const std::string& at, const AnimatorLayer& l, AnimatorState& s) {
    if (j.contains("length")) {
      s.length = number_at(j["length"], at + "/length");
      if (!(s.length > 0.0f)) throw FieldError(at + "/length", "a state's length is a positive number of seconds");
    }
    if (j.contains("loop")) s.loop = bool_at(j["loop"], at + "/loop");
    if (j.contains("events")) {
      const json& events = j["events"];
      if (!events.is_array()) throw FieldError(at + "/events", "expected an array of events");
      // Events are stored in the order listed and are not sorted by time, so code that walks them
      // must not assume rising times.
      for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string eat = at + "/events/" + std::to_string(i);
        only_keys(events[i], eat, {"time", "call"}, "an animation event");
        AnimatorEvent& e = s.events.emplace_back();
        if (!events[i].contains("time")) throw FieldError(eat, "an event needs a normalised time 0..1");
        e.time = number_at(events[i]["time"], eat + "/time");
        if (!(e.time >= 0.0f && e.time <= 1.0f)) throw FieldError(eat + "/time", "an event's time is normalised, 0..1");
        if (!events[i].contains("call")) throw FieldError(eat, "an event needs the operation it calls");
        e.call = need_name(events[i]["call"], eat + "/call", "an event's call");
      }
    }
    if (j.contains("transitions")) transitions(j["transitions"], at + "/transitions", l, s.transitions);
    if (j.contains("pose")) {
      const json& p = j["pose"];
      if (p.is_array()) {
        if (p.empty()) throw FieldError(at + "/pose", "a list of poses needs at least one pose");
        // Each pose of a list goes through the same function as a lone one; only the error pointer
        // differs, for example "/pose/1" instead of "/pose".
        for (std::size_t i = 0; i < p.size(); ++i) pose(p[i], at + "/pose/" + std::to_string(i), s);
      } else {
        pose(p, at + "/pose", s);
      }
    }
  }

  // {"path": "Lid", "rotate_x": [0, -100], "move": [[0, 0, 0], [0, 0.1, 0]], "pivot": [0, 0, -0.4], "ease": "smooth"}
  void pose(const json& j, const std::string& at, AnimatorState& s) {
    only_keys(j, at, {"path", "rotate_x", "rotate_y", "rotate_z", "move", "pivot", "ease"}, "a pose");
    AnimatorPose p;
    std::string path;
    if (j.contains("path")) {
      path = need_name(j["path"], at + "/path", "a pose's path");
      // Segments are child names: "Hinge/Leaf", never "/Leaf", "Leaf/" or "a//b".
      if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
        throw FieldError(at + "/path", "a pose's path is child names joined by '/', found '" + path + "'");
    }
    const char* axes[] = {"rotate_x", "rotate_y", "rotate_z"};
    for (int k = 0; k < 3; ++k) {
      if (!j.contains(axes[k])) continue;
      const std::string kat = at + "/" + axes[k];
      float from = 0.0f;
      float to = 0.0f;
      curve(
          j[axes[k]], kat, "degrees",
          [&](const json& v, const std::string& vat, float& out) { out = finite_at(v, vat); }, from, to);
      // Must run before `rotates` is set, since it asks whether an earlier axis was found. With
      // rotate_y alone, axis is 1; with rotate_x and rotate_z it becomes 0 and then -1, which
      // marks a rotation about more than one axis.
      p.axis = p.rotates ? -1 : k;
      p.rotates = true;
      p.rotateFrom[k] = from;
      p.rotateTo[k] = to;
    }
    if (j.contains("move")) {
      p.moves = true;
      curve(
          j["move"], at + "/move", "[x, y, z] offsets",
          [&](const json& v, const std::string& vat, Vec3& out) { out = vec3_at(v, vat); }, p.moveFrom, p.moveTo);
    }
    if (!p.rotates && !p.moves) throw FieldError(at, "a pose needs rotate_x, rotate_y, rotate_z or move");
    if (j.contains("pivot")) p.pivot = vec3_at(j["pivot"], at + "/pivot");
    if (j.contains("ease")) {
      const json& e = j["ease"];
      // An ease that is not a string matches none of the names below and ends in the error, which
      // then reports its JSON type instead of its text.
      const std::string name = e.is_string() ? e.get<std::string>() : std::string();
      if (name == "linear") {
        p.ease = AnimatorPose::Ease::linear;
      } else if (name == "smooth") {
        p.ease = AnimatorPose::Ease::smooth;
      } else if (name == "inOutExponential") {
        p.ease = AnimatorPose::Ease::in_out_exponential;
      } else if (name == "inOutBack") {
        p.ease = AnimatorPose::Ease::in_out_back;
      } else {
        throw FieldError(at + "/ease",
                         "an ease is \"linear\", \"smooth\", \"inOutExponential\" or \"inOutBack\", found " +
                             (e.is_string() ? "'" + name + "'" : json_type_name(e)));
      }
    }
    // Equal paths get equal indices, so comparing indices is enough to find a second pose for the
    // same object in this state. Two states may still pose the same object.
    p.target = target_index(path);
    for (const AnimatorPose& other : s.poses) {
      if (other.target == p.target) {
        throw FieldError(j.contains("path") ? at + "/path" : at,
                         "state '" + s.name + "' already has a pose for " +
                             (path.empty() ? std::string("its own object") : "'" + path + "'"));
      }
    }
    s.poses.push_back(p);
  }

  // A curve is one value (held for the whole state) or [from, to].
  template <class T, class Read>
  static void curve(const json& j, const std::string& at, const char* what, Read read, T& from, T& to) {
    constexpr bool scalar = std::is_same_v<T, float>;
    // For numbers, any two-element array is a pair, such as [0, -100]. For vectors the first
    // element must itself be an array, which tells [[0, 0, 0], [0, 0.1, 0]] from the single value
    // [0, 0.1, 0]. The size is tested before j[0] is touched.
    const bool pair = j.is_array() && j.size() == 2 && (scalar || j[0].is_array());
    const bool single = scalar ? j.is_number() : j.is_array() && j.size() == 3 && j[0].is_number();
    if (single) {
      read(j, at, from);
      // Equal ends make a single value a constant curve, so users of the pose need no separate
      // case for it.
      to = from;
    } else if (pair) {
      read(j[0], at + "/0", from);
      read(j[1], at + "/1", to);
    } else {
      throw FieldError(at, std::string("a curve is one value or [from, to] of ") + what + ", found " + j.dump());
    }
  }

  static float finite_at(const json& j, const std::string& at) {
    const float v = number_at(j, at);
    if (!std::isfinite(v)) throw FieldError(at, "expected a finite number");
    return v;
  }

  static Vec3 vec3_at(const json& j, const std::string& at) {
    if (!j.is_array() || j.size() != 3) throw FieldError(at, "expected [x, y, z], found " + j.dump());
    // Braced initialisers are evaluated left to right, so with several bad components the first
    // one is reported.
    return {finite_at(j[0], at + "/0"), finite_at(j[1], at + "/1"), finite_at(j[2], at + "/2")};
  }

  // Returns the path's index in the controller-wide list, appending it on first use. If "Lid" is
  // met first and "Hinge/Leaf" next, they get 0 and 1, and a later "Lid" in any layer gets 0
  // again.
  int target_index(const std::string& path) {
    for (std::size_t i = 0; i < c_.poseTargets.size(); ++i) {
      if (c_.poseTargets[i] == path) return static_cast<int>(i);
    }
    c_.poseTargets.push_back(path);
    return static_cast<int>(c_.poseTargets.size() - 1);
  }

  // Serves both a state's own transitions and the layer's any-state ones. List order is kept, and
  // it decides which transition is taken when several hold.
  void transitions(const json& j, const std::string& at, const AnimatorLayer& l, std::vector<AnimatorTransition>& out) {
    if (!j.is_array()) throw FieldError(at, "expected an array of transitions");
    for (std::size_t i = 0; i < j.size(); ++i) {
      const std::string tat = at + "/" + std::to_string(i);
      only_keys(j[i], tat, {"to", "when", "atEnd", "duration"}, "a transition");
      AnimatorTransition& t = out.emplace_back();
      if (!j[i].contains("to")) throw FieldError(tat, "a transition needs the state it goes to");
      // Needs the names of all the layer's states to be registered already. A target is looked up
      // in the same layer only.
      t.to = state_index(l, j[i]["to"], tat + "/to");
      if (j[i].contains("atEnd")) t.atEnd = bool_at(j[i]["atEnd"], tat + "/atEnd");
      if (j[i].contains("duration")) {
        t.duration = number_at(j[i]["duration"], tat + "/duration");
        if (!(t.duration >= 0.0f)) throw FieldError(tat + "/duration", "a transition's duration is seconds, >= 0");
      }
      if (j[i].contains("when")) {
        const json& when = j[i]["when"];
        if (!when.is_array()) throw FieldError(tat + "/when", "expected an array of conditions");
        for (std::size_t k = 0; k < when.size(); ++k) condition(when[k], tat + "/when/" + std::to_string(k), t);
      }
      // Without either it would fire in every frame it is tried.
      if (t.conditions.empty() && !t.atEnd)
        throw FieldError(tat, "a transition needs conditions (\"when\") or \"atEnd\": true");
    }
  }

  void condition(const json& j, const std::string& at, AnimatorTransition& t) {
    only_keys(j, at, {"parameter", "is", "equals", "notEquals", "greater", "less"}, "a condition");
    if (!j.contains("parameter")) throw FieldError(at, "a condition needs a parameter");
    const std::string name = need_name(j["parameter"], at + "/parameter", "a condition's parameter");
    AnimatorCondition c;
    const AnimatorParameter* p = nullptr;
    for (std::size_t i = 0; i < c_.parameters.size(); ++i) {
      if (c_.parameters[i].name == name) {
        // The pointer stays valid because parameters are no longer added once layers are being
        // parsed. The condition itself stores the index, which refers to the controller's own
        // list, not the animator's.
        p = &c_.parameters[i];
        c.parameter = i;
      }
    }
    if (p == nullptr) throw FieldError(at + "/parameter", "the controller declares no parameter '" + name + "'");
    // Counts the keys other than "parameter"; only_keys has ruled out unknown ones. {"parameter":
    // "open", "is": true} gives 1, and a bare trigger condition gives 0.
    const std::size_t tests = j.size() - 1;
    using Kind = AnimatorParameter::Kind;
    using Test = AnimatorCondition::Test;
    switch (p->kind) {
      case Kind::trigger:
        if (tests != 0) throw FieldError(at, "a trigger condition holds while '" + name + "' is set; it takes no test");
        c.test = Test::trigger;
        break;
      case Kind::boolean:
        if (tests != 1 || !j.contains("is")) throw FieldError(at, "a bool condition on '" + name + "' needs \"is\"");
        c.test = bool_at(j["is"], at + "/is") ? Test::is_true : Test::is_false;
        break;
      case Kind::integer: {
        // Exactly one test that is not "is" must be one of the four comparisons, so the loop below
        // gets past its `continue` exactly once.
        if (tests != 1 || j.contains("is"))
          throw FieldError(at, "an int condition on '" + name + "' needs one of equals, notEquals, greater, less");
        for (const char* k : {"equals", "notEquals", "greater", "less"}) {
          if (!j.contains(k)) continue;
          const json& v = j[k];
          // The range is checked before get<int>(), which would otherwise narrow a large value
          // silently. A value written as 3.0 is a float in JSON and is refused.
          if (!v.is_number_integer() || !fits_int(v))
            throw FieldError(at + "/" + k, "expected an int, found " + json_type_name(v));
          c.integer = v.get<int>();
          // strcmp is needed because k is a plain char pointer, and == would compare addresses.
          c.test = std::strcmp(k, "equals") == 0      ? Test::equals
                   : std::strcmp(k, "notEquals") == 0 ? Test::not_equals
                   : std::strcmp(k, "greater") == 0   ? Test::greater
                                                      : Test::less;
        }
        break;
      }
      case Kind::number:
        // Exact comparison is not offered for floats: "equals" and "notEquals" pass only_keys but
        // end here.
        if (tests != 1 || !(j.contains("greater") || j.contains("less")))
          throw FieldError(at, "a float condition on '" + name + "' needs greater or less");
        c.test = j.contains("greater") ? Test::greater : Test::less;
        c.number = number_at(j.contains("greater") ? j["greater"] : j["less"],
                             at + (j.contains("greater") ? "/greater" : "/less"));
        break;
    }
    t.conditions.push_back(c);
  }

  // Either returns a valid index into l.states or throws, so stored indices need no "not found"
  // value.
  static int state_index(const AnimatorLayer& l, const json& j, const std::string& at) {
    if (!j.is_string()) throw FieldError(at, "expected a state name, found " + json_type_name(j));
    const auto name = j.get<std::string>();
    for (std::size_t i = 0; i < l.states.size(); ++i) {
      if (l.states[i].name == name) return static_cast<int>(i);
    }
    throw FieldError(at, "no state '" + name + "' in layer '" + l.name + "'");
  }

  AnimatorController& c_;
  NoScene no_scene_;
};

}  // namespace

// Expects t in 0..1 and does not clamp it. The smooth curve starts and ends with zero slope: t =
// 0.25 gives 0.0625 * 2.5 = 0.15625, while t = 2 would give -4.
float animator_ease(AnimatorPose::Ease e, float t) {
  switch (e) {
    case AnimatorPose::Ease::linear:
      return t;
    case AnimatorPose::Ease::smooth:
      return t * t * (3.0f - 2.0f * t);
    case AnimatorPose::Ease::in_out_exponential:
      // The unqualified Ease is the tween code's enum, not AnimatorPose::Ease, so the cases are
      // matched by name rather than cast.
      return ease(Ease::in_out_exponential, t);
    case AnimatorPose::Ease::in_out_back:
      return ease(Ease::in_out_back, t);
  }
  // Reached only by a value outside the enumerators, which is then treated as linear.
  return t;
}

// The name comes from the caller, as the JSON has no key for it. If parsing throws, the
// half-filled controller is freed with the local pointer; on success it is handed out as const, so
// it can be shared between animators.
std::shared_ptr<const AnimatorController> parse_animator_controller(const nlohmann::json& j, std::string name) {
  auto c = std::make_shared<AnimatorController>();
  c->name = std::move(name);
  Parser(*c).controller(j);
  return c;
}

void FieldCodec<std::shared_ptr<const AnimatorController>>::read(std::shared_ptr<const AnimatorController>& v,
                                                                 const nlohmann::json& j, const FieldContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
  } else if (j.is_string()) {
    v = ctx.animator_controller(j.get<std::string>());
  } else if (j.is_object()) {
    // The assignment happens after parsing has succeeded, so a malformed inline controller leaves
    // v as it was. Each inline object read makes a controller of its own.
    v = parse_animator_controller(j, "inline");
  } else {
    throw FieldError("", "expected a controller name, an inline controller or null, found " + json_type_name(j));
  }
}

nlohmann::json FieldCodec<std::shared_ptr<const AnimatorController>>::write(
    const std::shared_ptr<const AnimatorController>& v) {
  // Becomes JSON null, which read() turns back into an empty pointer.
  if (!v) return nullptr;
  return v->name;
}

}  // namespace platform
