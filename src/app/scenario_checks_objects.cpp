// Expectations about scene objects: whether they are there and active, their
// fields, widgets, animators and sounds, where they stand and which way they
// face.

#include <algorithm>
#include <cmath>

#include "app/scenario_kinds.h"
#include "app/scenario_lookup.h"
#include "app/scenario_reader.h"
#include "app/scenario_values.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/math.h"
#include "platform/registry.h"
#include "platform/widgets.h"
#include "runtime/world.h"

namespace app::scenario_detail {

namespace {

using R = ScenarioReader;

// Builds the verdict for a plain comparison. Both texts are filled in on a pass as well as on a
// failure, while error stays empty: evaluators that could not get a value at all return before
// they reach this.
Verdict compare(const Expectation& e, const json& got, double tolerance) {
  Verdict v;
  v.expected = show(e.expected);
  v.got = show(got);
  v.ok = same(e.expected, got, tolerance);
  return v;
}

// The leading space belongs to the result, so callers can append it directly. An expectation
// without an object gives an empty string, which is how field, animator and enabled entries read
// when they name none.
std::string on(const Expectation& e) { return e.object ? " on " + e.object->describe() : std::string(); }

// The entry's "is", which must be a bool.
void expect_bool(const Entry& entry, Expectation& e) {
  // The JSON value itself is kept as the expectation, because compare works on JSON. The need_bool
  // call that follows is there for its check, and its result is dropped.
  e.expected = R::need_key(entry.j, entry.at, "is", "this expectation");
  R::need_bool(e.expected, entry.member("is"));
}

// A vector as reports show it: float noise such as -0 or 6e-08 reads 0.
json shown_vector(const glm::dvec3& v) {
  // For report text alone: verdicts are decided on the unrounded numbers. With the 1e-5 cut, 3e-06
  // reads 0 while 2e-05 is shown as it is.
  json out = json::array();
  for (int i = 0; i < 3; ++i) out.push_back(std::fabs(v[i]) < 1e-5 ? 0.0 : v[i]);
  return out;
}

// Degrees between two directions; atan2 in double, as acos of a float
// cosine near 1 alone is off by hundredths of a degree.
double degrees_between(const glm::dvec3& a, const glm::dvec3& b) {
  // The cross product's length grows with the sine and the dot product with the cosine, both
  // scaled by the same two lengths, so the scale cancels and the result lies from 0 to 180. For
  // (0, 0, 1) and (1, 0, 0) that is atan2(1, 0), or 90 degrees. A zero vector would give atan2(0,
  // 0), which is 0 and looks like a perfect match, so callers must rule it out first.
  return glm::degrees(std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)));
}

// {"active": OBJ, "is": bool, "self": bool} ----------------------------------

void read_active(R& r, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {"is", "self"});
  e.object = r.object(entry.v, entry.kat);
  expect_bool(entry, e);
  // "self" is optional. Without it e.self keeps the default it has in Expectation.
  if (entry.j.contains("self")) e.self = R::need_bool(entry.j["self"], entry.member("self"));
}
std::string describe_active(const Expectation& e) {
  return std::string(e.self ? "active (self) " : "active ") + e.object->describe();
}
Verdict evaluate_active(runtime::World& world, const Marks&, const Expectation& e) {
  Verdict v;
  platform::GameObject* o = resolve(world, *e.object, v.error);
  // An object that cannot be resolved ends as an error with ok still false. So "is": false does
  // not hold for an absent object here; that is what the "exists" kind is for.
  if (o == nullptr) return v;
  return compare(e, e.self ? o->active_self() : o->active_in_hierarchy(), 0.0);
}

// {"exists": OBJ, "is": bool} ------------------------------------------------

void read_exists(R& r, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {"is"});
  e.object = r.object(entry.v, entry.kat);
  expect_bool(entry, e);
}
std::string describe_exists(const Expectation& e) { return "exists " + e.object->describe(); }
Verdict evaluate_exists(runtime::World& world, const Marks&, const Expectation& e) {
  // Here a failed lookup is an answer and not an error, so the message is thrown away. "is": false
  // therefore passes whenever resolve finds nothing, whatever reason it gave.
  std::string ignored;
  return compare(e, resolve(world, *e.object, ignored) != nullptr, 0.0);
}

// {"field": {"object", "component", "name"}, "is" or "near": value} -----------

void read_field(R& r, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {"is", "near", "tolerance"});
  const json& v = entry.v;
  if (!v.is_object())
    R::fail(entry.kat, "expected {\"component\", \"name\"} and an optional \"object\", found " + R::type(v));
  R::only_keys(v, entry.kat, {"object", "component", "name"}, "a field");
  // The class and then the field are looked up while the entry is read, so a misspelt name is
  // reported against its place in the scenario before anything is evaluated. What is stored are
  // the names those lookups return, and evaluate_field finds the field again by name.
  const platform::ClassInfo& info =
      R::need_class(R::need_key(v, entry.kat, "component", "a field"), entry.kat + "/component");
  e.component = info.name();
  e.name = R::need_field(info, R::need_key(v, entry.kat, "name", "a field"), entry.kat + "/name").name;
  // Left unset when the entry names no object; component_for then receives the empty optional and
  // has to choose the component itself.
  if (v.contains("object")) e.object = r.object(v["object"], entry.kat + "/object");
  if (R::one_of(entry.j, entry.at, {"is", "near"}, entry.what) == "is") {
    // An "is" comparison uses a fixed margin in evaluate_field, so a tolerance given here would be
    // silently ignored. It is refused instead.
    if (entry.j.contains("tolerance")) R::fail(entry.member("tolerance"), "\"tolerance\" goes with \"near\"");
    e.expected = entry.j["is"];
    return;
  }
  e.match = Match::near;
  e.expected = entry.j["near"];
  // The check for an empty array is needed because all_of is true for an empty range. So 2 and [1,
  // 2.5] are accepted, while [], [1, "2"] and nested arrays are refused.
  const bool numeric = e.expected.is_number() ||
                       (e.expected.is_array() && !e.expected.empty() &&
                        std::all_of(e.expected.begin(), e.expected.end(), [](const json& x) { return x.is_number(); }));
  if (!numeric) R::fail(entry.member("near"), "\"near\" takes a number or an array of numbers");
  R::tolerance(entry, e.tolerance);
}
std::string describe_field(const Expectation& e) { return "field " + e.component + "." + e.name + on(e); }
// Read through the registry's field of the class, as scenes write them.
Verdict evaluate_field(runtime::World& world, const Marks&, const Expectation& e) {
  Verdict v;
  platform::Component* c = component_for(world, e.object, e.component, v.error);
  if (c == nullptr) return v;
  // The field is looked up on the class of the component that was found. A component without class
  // info and a class without the field both end in the error below, but a suggestion can be added
  // only when there is class info to ask.
  const platform::FieldInfo* field = c->class_info() != nullptr ? c->class_info()->field(e.name) : nullptr;
  if (field == nullptr) {
    v.error = c->class_name() + " on '" + c->game_object().path() + "' has no field '" + e.name + "'" +
              (c->class_info() != nullptr ? c->class_info()->suggest_field(e.name) : "");
    return v;
  }
  // Here write produces the component's current field value as JSON, the form in which compare
  // expects it.
  const json got = field->write(*c);
  // Even an exact "is" allows 1e-4, so a float field that holds 0.1 as 0.10000000149 still equals
  // 0.1 in the scenario.
  if (e.match != Match::near) return compare(e, got, 1e-4);
  v = compare(e, got, e.tolerance);
  // Added after compare, which sets the expected text from the value alone. A report then shows
  // the margin that was applied as well.
  v.expected += " (within " + format_number(e.tolerance) + ")";
  return v;
}

// {"animator": {"object", "parameter"}, "is": value} -------------------------

void read_animator(R& r, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {"is"});
  const json& v = entry.v;
  if (!v.is_object()) R::fail(entry.kat, "expected {\"object\", \"parameter\"}, found " + R::type(v));
  R::only_keys(v, entry.kat, {"object", "parameter"}, "an animator parameter");
  if (v.contains("object")) e.object = r.object(v["object"], entry.kat + "/object");
  e.name = R::need_string(R::need_key(v, entry.kat, "parameter", entry.what), entry.kat + "/parameter");
  e.expected = R::need_key(entry.j, entry.at, "is", "this expectation");
  // The parameter's kind is known only once a live Animator is at hand, so reading can do no more
  // than limit the value to a bool or a number. Whether it suits the parameter shows in
  // evaluate_animator.
  if (!e.expected.is_boolean() && !e.expected.is_number()) {
    R::fail(entry.member("is"), "an animator parameter is a bool or a number, found " + R::type(e.expected));
  }
}
std::string describe_animator(const Expectation& e) { return "animator " + e.name + on(e); }
// Finds the Animator to ask, and sets error on the paths where it returns null itself. With no
// object named it takes the first one find_all lists, so in a scene with several Animators the
// entry should name its object to be sure which one is read.
platform::Animator* animator_for(runtime::World& world, const Expectation& e, std::string& error) {
  if (!e.object) {
    const auto all = world.find_all<platform::Animator>();
    if (all.empty()) error = "no live Animator component";
    return all.empty() ? nullptr : all.front();
  }
  platform::GameObject* o = resolve(world, *e.object, error);
  if (o == nullptr) return nullptr;
  auto* animator = o->get_component<platform::Animator>();
  if (animator == nullptr) error = "'" + o->path() + "' has no Animator";
  return animator;
}
Verdict evaluate_animator(runtime::World& world, const Marks&, const Expectation& e) {
  Verdict v;
  platform::Animator* animator = animator_for(world, e, v.error);
  if (animator == nullptr) return v;
  const platform::AnimatorParameter* p = animator->find(e.name);
  if (p == nullptr) {
    v.error = "the Animator on '" + animator->game_object().path() + "' has no parameter '" + e.name + "'";
    return v;
  }
  using PK = platform::AnimatorParameter::Kind;
  // The parameter's kind selects the member that holds its value. Triggers share the flag with
  // booleans, so a trigger is expected with true or false.
  switch (p->kind) {
    case PK::boolean:
    case PK::trigger:
      return compare(e, p->flag, 0.0);
    case PK::integer:
      return compare(e, p->integer, 1e-4);
    case PK::number:
      return compare(e, p->number, 1e-4);
  }
  return v;
}

// {"text": OBJ, "is" or "contains": "text"} ---------------------------------

void read_text(R& r, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {"is", "contains"});
  e.object = r.object(entry.v, entry.kat);
  // one_of returns the key that was used. For "is", e.match keeps its default, and evaluate_text
  // relies on that default not being Match::contains.
  if (R::one_of(entry.j, entry.at, {"is", "contains"}, entry.what) == "contains") {
    e.match = Match::contains;
    e.expected = R::need_string(entry.j["contains"], entry.member("contains"));
  } else {
    e.expected = R::need_string(entry.j["is"], entry.member("is"));
  }
}
std::string describe_text(const Expectation& e) { return "text " + e.object->describe(); }
Verdict evaluate_text(runtime::World& world, const Marks&, const Expectation& e) {
  Verdict v;
  platform::GameObject* o = resolve(world, *e.object, v.error);
  if (o == nullptr) return v;
  const auto* text = o->get_component<platform::Text>();
  if (text == nullptr) {
    v.error = "'" + o->path() + "' has no Text";
    return v;
  }
  if (e.match != Match::contains) return compare(e, text->text, 0.0);
  v.expected = "a text containing " + show(e.expected);
  v.got = show(text->text);
  // A plain, case-sensitive substring search: "10" is found in "Score: 10", but "score" is not.
  // The whole text goes into the report, so a near miss can be seen there.
  v.ok = text->text.find(e.expected.get<std::string>()) != std::string::npos;
  return v;
}

// {"position": OBJ, "is": [x, y, z], "tolerance": t} ------------------------

void read_position(R& r, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {"is", "tolerance"});
  e.object = r.object(entry.v, entry.kat);
  e.expected = R::need_key(entry.j, entry.at, "is", "this expectation");
  // The shape is checked before the loop, which indexes three elements without looking at the
  // size. Each element is then checked under its own path, so a bad second coordinate is reported
  // at ".../is/1".
  if (!e.expected.is_array() || e.expected.size() != 3) R::fail(entry.member("is"), "expected [x, y, z]");
  for (std::size_t i = 0; i < 3; ++i) R::need_number(e.expected[i], entry.member("is") + "/" + std::to_string(i));
  R::tolerance(entry, e.tolerance);
}
std::string describe_position(const Expectation& e) { return "position " + e.object->describe(); }
Verdict evaluate_position(runtime::World& world, const Marks&, const Expectation& e) {
  Verdict v;
  platform::GameObject* o = resolve(world, *e.object, v.error);
  if (o == nullptr) return v;
  const platform::Vec3 p = o->transform().position();
  return compare(e, json::array({p.x, p.y, p.z}), e.tolerance);
}

// {"rotation": OBJ, "euler" or "forward": [x, y, z], "tolerance": degrees} ---

void read_rotation(R& r, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {"euler", "forward", "tolerance"});
  e.object = r.object(entry.v, entry.kat);
  // The chosen key is kept in e.name. evaluate_rotation branches on it and also uses it as the
  // first word of the expected text.
  e.name = R::one_of(entry.j, entry.at, {"euler", "forward"}, entry.what);
  const std::string vat = entry.member(e.name);
  const platform::Vec3 vec = R::need_vec3(entry.j[e.name], vat);
  // A forward vector need not have length 1, as evaluation normalizes it: (0, 0, 2) means the same
  // as (0, 0, 1). One of almost no length has no direction, and normalizing it would divide by
  // zero, so it is refused here.
  if (e.name == "forward" && glm::length(vec) < 1e-6f) R::fail(vat, "a forward vector cannot be zero");
  e.expected = json::array({vec.x, vec.y, vec.z});
  // Must be set before the next call, which replaces it when the entry has a "tolerance" of its
  // own. This kind measures an angle, so it cannot share the default of the other kinds.
  e.tolerance = 0.01;  // degrees
  R::tolerance(entry, e.tolerance);
}
std::string describe_rotation(const Expectation& e) { return "rotation " + e.object->describe(); }
Verdict evaluate_rotation(runtime::World& world, const Marks&, const Expectation& e) {
  Verdict v;
  platform::GameObject* o = resolve(world, *e.object, v.error);
  if (o == nullptr) return v;
  const platform::Vec3 want{e.expected[0].get<float>(), e.expected[1].get<float>(), e.expected[2].get<float>()};
  const platform::Transform& t = o->transform();
  double off = 0.0;  // degrees between what is and what was expected
  if (e.name == "forward") {
    const glm::dvec3 f(t.forward());
    // want was checked for length when the entry was read, so it can be normalized here without
    // another test.
    off = degrees_between(f, glm::normalize(glm::dvec3(want)));
    v.got = "forward " + show(shown_vector(f));
  } else {
    // Compared as rotations: different Euler angles can name the same one.
    const glm::dquat turn = glm::inverse(glm::dquat(t.rotation())) * glm::dquat(platform::euler(want));
    // turn is the rotation still missing between the actual and the wanted one. Its vector part
    // has the length sin(half the angle) and w is cos(half the angle), so doubling atan2 gives the
    // whole angle: for a quarter turn both are 0.7071, which gives 45 and then 90 degrees. A
    // quaternion and its negative are the same rotation; without fabs, w = -1 would read as 360
    // degrees off instead of 0.
    off = glm::degrees(2.0 * std::atan2(glm::length(glm::dvec3(turn.x, turn.y, turn.z)), std::fabs(turn.w)));
    // These angles are for the reader only. They may look unlike the expected ones and still pass,
    // since off decides.
    v.got = "euler " + show(shown_vector(glm::dvec3(platform::euler_angles(t.rotation()))));
  }
  v.expected = e.name + " " + show(e.expected) + " (within " + format_number(e.tolerance) + " degrees)";
  v.got += ", " + format_number(off) + " degrees off";
  v.ok = off <= e.tolerance;
  return v;
}

// {"faces": {"object": OBJ, "toward": OBJ}, "tolerance_degrees": t} ----------

void read_faces(R& r, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {"tolerance_degrees"});
  const json& v = entry.v;
  if (!v.is_object()) R::fail(entry.kat, "expected {\"object\", \"toward\"}, found " + R::type(v));
  R::only_keys(v, entry.kat, {"object", "toward"}, entry.what);
  e.object = r.object(R::need_key(v, entry.kat, "object", entry.what), entry.kat + "/object");
  e.other = r.object(R::need_key(v, entry.kat, "toward", entry.what), entry.kat + "/toward");
  e.tolerance = 1.0;  // degrees
  if (entry.j.contains("tolerance_degrees")) {
    const std::string tat = entry.member("tolerance_degrees");
    e.tolerance = R::need_number(entry.j["tolerance_degrees"], tat);
    // 180 is the widest angle two directions can make, so a tolerance of 180 already accepts every
    // facing and a larger one would add nothing.
    if (e.tolerance < 0 || e.tolerance > 180) R::fail(tat, "a tolerance in degrees is from 0 to 180");
  }
}
std::string describe_faces(const Expectation& e) {
  return "faces " + e.object->describe() + " toward " + e.other->describe();
}
// The object's forward (Z) axis against the line from it to the other's position.
Verdict evaluate_faces(runtime::World& world, const Marks&, const Expectation& e) {
  Verdict v;
  platform::GameObject* a = resolve(world, *e.object, v.error);
  // The second object is looked up only if the first was found, so v.error keeps the message about
  // the first failure. Testing b for null then covers both.
  platform::GameObject* b = a != nullptr ? resolve(world, *e.other, v.error) : nullptr;
  if (b == nullptr) return v;
  const glm::dvec3 to = glm::dvec3(b->transform().position()) - glm::dvec3(a->transform().position());
  // With both objects in one place there is no direction to compare, and normalizing the zero
  // vector would give NaN. This is reported as an error, not as a wrong facing.
  if (glm::length(to) < 1e-6) {
    v.error = "'" + b->path() + "' stands where '" + a->path() + "' does: no way to face it";
    return v;
  }
  const glm::dvec3 forward(a->transform().forward());
  // The angle is taken in all three dimensions, so a difference in height counts. An object that
  // looks level at a target 10 units ahead and 1 unit up is about 5.7 degrees off, which fails the
  // default tolerance of 1 degree.
  const double off = degrees_between(forward, glm::normalize(to));
  v.expected = "facing '" + b->path() + "' (within " + format_number(e.tolerance) + " degrees)";
  v.got = "forward " + show(shown_vector(forward)) + ", " + format_number(off) + " degrees off";
  v.ok = off <= e.tolerance;
  return v;
}

// {"enabled": {"object", "component"}, "is": bool} --------------------------

void read_enabled(R& r, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {"is"});
  const json& v = entry.v;
  if (!v.is_object()) R::fail(entry.kat, "expected {\"component\"} and an optional \"object\", found " + R::type(v));
  R::only_keys(v, entry.kat, {"object", "component"}, entry.what);
  // The class is checked during reading, as for "field", and only its name is kept for
  // component_for to search by.
  e.component = R::need_class(R::need_key(v, entry.kat, "component", entry.what), entry.kat + "/component").name();
  if (v.contains("object")) e.object = r.object(v["object"], entry.kat + "/object");
  expect_bool(entry, e);
}
std::string describe_enabled(const Expectation& e) { return "enabled " + e.component + on(e); }
Verdict evaluate_enabled(runtime::World& world, const Marks&, const Expectation& e) {
  Verdict v;
  platform::Component* c = component_for(world, e.object, e.component, v.error);
  if (c == nullptr) return v;
  return compare(e, c->enabled(), 0.0);
}

// {"audio": OBJ, "clip" or "playing" or "play_count": value} ----------------

void read_audio(R& r, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {"clip", "playing", "play_count"});
  e.object = r.object(entry.v, entry.kat);
  e.name = R::one_of(entry.j, entry.at, {"clip", "playing", "play_count"}, entry.what);
  const std::string vat = entry.member(e.name);
  const json& value = entry.j[e.name];
  if (e.name == "clip") {
    if (!value.is_null()) R::need_string(value, vat);
    // A null is turned into a string here, so evaluate_audio can compare the clip's name the same
    // way in both cases.
    e.expected = value.is_null() ? json("") : value;  // null: no clip set
  } else if (e.name == "playing") {
    e.expected = R::need_bool(value, vat);
  } else {
    e.expected = R::need_count(value, vat);
  }
}
std::string describe_audio(const Expectation& e) { return "audio " + e.name + " " + e.object->describe(); }
Verdict evaluate_audio(runtime::World& world, const Marks&, const Expectation& e) {
  Verdict v;
  platform::GameObject* o = resolve(world, *e.object, v.error);
  if (o == nullptr) return v;
  const auto* source = o->get_component<platform::AudioSource>();
  if (source == nullptr) {
    v.error = "'" + o->path() + "' has no AudioSource";
    return v;
  }
  if (e.name == "clip") return compare(e, source->clip.name, 0.0);
  if (e.name == "playing") return compare(e, source->is_playing(), 0.0);
  // What remains is "play_count", since read_audio accepts no name besides the three.
  return compare(e, source->play_count(), 0.0);
}

// {"distance": [OBJ, OBJ], "is" or "at_most" or "at_least": d} --------------

void read_distance(R& r, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {"is", "at_most", "at_least", "tolerance"});
  const json& v = entry.v;
  if (!v.is_array() || v.size() != 2) R::fail(entry.kat, "expected [OBJ, OBJ], the two objects, found " + R::type(v));
  e.object = r.object(v[0], entry.kat + "/0");
  e.other = r.object(v[1], entry.kat + "/1");
  const std::string which = R::one_of(entry.j, entry.at, {"is", "at_most", "at_least"}, entry.what);
  // evaluate_distance depends on this: Match::equals takes the tolerance path, and the other two
  // are treated as limits.
  e.match = which == "is" ? Match::equals : which == "at_most" ? Match::at_most : Match::at_least;
  const double d = R::need_number(entry.j[which], entry.member(which));
  // Distances start at 0, so a negative "at_least" would hold for every pair of objects and a
  // negative "at_most" for none.
  if (d < 0) R::fail(entry.member(which), "a distance cannot be negative");
  e.expected = d;
  // The limits are compared exactly, so a tolerance beside them would have no effect and is
  // refused.
  if (which != "is" && entry.j.contains("tolerance"))
    R::fail(entry.member("tolerance"), "\"tolerance\" goes with \"is\"");
  R::tolerance(entry, e.tolerance);
}
std::string describe_distance(const Expectation& e) {
  return "distance " + e.object->describe() + " to " + e.other->describe();
}
Verdict evaluate_distance(runtime::World& world, const Marks&, const Expectation& e) {
  Verdict v;
  platform::GameObject* a = resolve(world, *e.object, v.error);
  platform::GameObject* b = a != nullptr ? resolve(world, *e.other, v.error) : nullptr;
  if (b == nullptr) return v;
  const double d = platform::distance(a->transform().position(), b->transform().position());
  if (e.match == Match::equals) return compare(e, d, e.tolerance);
  const double limit = e.expected.get<double>();
  v.expected = (e.match == Match::at_most ? "at most " : "at least ") + format_number(limit);
  v.got = format_number(d);
  // Both limits include their own value: a distance of exactly 5 satisfies "at most 5" as well as
  // "at least 5".
  v.ok = e.match == Match::at_most ? d <= limit : d >= limit;
  return v;
}

// Each row ties an entry's key to its three functions, which must stay matched: the evaluate and
// describe functions dereference e.object or e.other without a test wherever their read function
// is the one that sets them. A new kind needs a row here to be found.
constexpr ExpectationKind rows[] = {
    {"active", read_active, describe_active, evaluate_active},
    {"exists", read_exists, describe_exists, evaluate_exists},
    {"field", read_field, describe_field, evaluate_field},
    {"animator", read_animator, describe_animator, evaluate_animator},
    {"text", read_text, describe_text, evaluate_text},
    {"position", read_position, describe_position, evaluate_position},
    {"rotation", read_rotation, describe_rotation, evaluate_rotation},
    {"faces", read_faces, describe_faces, evaluate_faces},
    {"enabled", read_enabled, describe_enabled, evaluate_enabled},
    {"audio", read_audio, describe_audio, evaluate_audio},
    {"distance", read_distance, describe_distance, evaluate_distance},
};

}  // namespace

// The span points into rows, which lives as long as the program, so it may be kept.
// scenario_kinds.cpp declares this function itself instead of including a header for it, so a
// change to the signature has to be made there too.
std::span<const ExpectationKind> object_expectation_kinds() { return rows; }

}  // namespace app::scenario_detail
