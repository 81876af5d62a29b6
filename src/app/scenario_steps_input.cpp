// Steps that do what a player's fingers do: clicks and pointers on widgets,
// touches, the mouse, virtual axes and buttons, slider drags, and the moves
// that turn the view and walk (scenario_moves.cpp).

#include "app/scenario_kinds.h"
#include "app/scenario_lookup.h"
#include "app/scenario_moves.h"
#include "app/scenario_press.h"
#include "app/scenario_reader.h"
#include "app/scenario_steps.h"
#include "app/scenario_values.h"
#include "platform/widgets.h"
#include "runtime/scene_loader.h"
#include "runtime/world.h"

namespace app::scenario_detail {

namespace {

using R = ScenarioReader;

// The object the step names, or nullptr after failing the step.
platform::GameObject* target(Session& session, const Step& step) {
  // step.object is dereferenced without a test, so this is only for kinds whose read function sets
  // it. When nullptr comes back, session.fail() has already counted and reported the step; callers
  // just return false, as failing again would count it twice.
  std::string error;
  platform::GameObject* object = resolve(session.world(), *step.object, error);
  if (object == nullptr) session.fail(step, error);
  return object;
}

// {"click": OBJ}, {"pointer_down" / "pointer_up": OBJ, "pointer_id", "position"}

void read_click(R& r, const Entry& entry, Step& step) {
  // The empty list refuses every key besides "click" itself.
  R::only_keys(entry, {});
  step.object = r.object(entry.v, entry.kat);
}
void read_pointer(R& r, const Entry& entry, Step& step) {
  // Serves both pointer_down and pointer_up. An option that is left out keeps the default of the
  // step's pointer_event.
  R::only_keys(entry, {"pointer_id", "position"});
  step.object = r.object(entry.v, entry.kat);
  if (entry.j.contains("pointer_id"))
    step.pointer_event.pointer_id = R::need_int(entry.j["pointer_id"], entry.member("pointer_id"));
  if (entry.j.contains("position"))
    step.pointer_event.position = R::need_vec2(entry.j["position"], entry.member("position"));
}
std::string describe_on_object(const Step& step) {
  // Needs step.object, so it suits only rows whose value is an object reference.
  return std::string(step.kind->name) + " " + step.object->describe();
}
bool perform_click(Session& session, const Step& step) {
  platform::GameObject* object = target(session, step);
  if (object == nullptr) return false;
  // Queuing alone changes nothing yet; the frame that follows delivers the click, so the next step
  // can check its result.
  session.world().queue_click(*object);
  session.world().step();
  return true;
}
bool perform_pointer_down(Session& session, const Step& step) {
  platform::GameObject* object = target(session, step);
  if (object == nullptr) return false;
  // Nothing here lifts the pointer again. That takes a pointer_up step, and frames run between the
  // two make a long press.
  session.world().queue_pointer_down(*object, step.pointer_event);
  session.world().step();
  return true;
}
bool perform_pointer_up(Session& session, const Step& step) {
  platform::GameObject* object = target(session, step);
  if (object == nullptr) return false;
  // The object is resolved afresh, so the release goes to the widget this step names, wherever the
  // pointer went down.
  session.world().queue_pointer_up(*object, step.pointer_event);
  session.world().step();
  return true;
}

// {"touches": [{"id", "position"}, ...]} and {"mouse": [x, y]} ----------------

void read_touches(R&, const Entry& entry, Step& step) {
  R::only_keys(entry, {});
  const json& v = entry.v;
  // An empty array is accepted and gives a step with no touches.
  if (!v.is_array()) R::fail(entry.kat, "expected an array of touches, found " + R::type(v));
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Each touch gets its own pointer, so a bad y in the second touch of step 3 is reported at
    // "/steps/3/touches/1/position/1".
    const std::string tat = entry.kat + "/" + std::to_string(i);
    // Has to come before only_keys() and need_key(), which both expect an object.
    if (!v[i].is_object()) R::fail(tat, "expected a touch {\"id\", \"position\"}, found " + R::type(v[i]));
    R::only_keys(v[i], tat, {"id", "position"}, "a touch");
    platform::Touch touch;
    touch.pointer_id = R::need_int(R::need_key(v[i], tat, "id", "a touch"), tat + "/id");
    touch.position = R::need_vec2(R::need_key(v[i], tat, "position", "a touch"), tat + "/position");
    step.touches.push_back(touch);
  }
}
std::string describe_by_name(const Step& step) { return std::string(step.kind->name); }
bool perform_touches(Session& session, const Step& step) {
  // Hands over the step's whole list and runs no frame, so the touches are first seen when a later
  // step runs one.
  session.world().input().set_touches(step.touches);
  return true;
}

void read_mouse(R&, const Entry& entry, Step& step) {
  R::only_keys(entry, {});
  step.mouse = R::need_vec2(entry.v, entry.kat);
}
bool perform_mouse(Session& session, const Step& step) {
  // Sets the position only; as with touches, a later step has to run the frame.
  session.world().input().set_mouse_position(step.mouse);
  return true;
}

// {"axes": {"Name": v}} and {"button": {"Name": bool}} ----------------------

void read_axes(R&, const Entry& entry, Step& step) {
  R::only_keys(entry, {});
  if (!entry.v.is_object()) R::fail(entry.kat, "expected an object of axis values, found " + R::type(entry.v));
  for (const auto& [name, value] : entry.v.items()) {
    // Axis names come from the file and may contain "/", so they are escaped for the pointer.
    const std::string at = entry.kat + "/" + runtime::escape_pointer_token(name);
    const double a = R::need_number(value, at);
    // Tested as a double, before narrowing: 1.00000001 is refused although it would round to 1 as
    // a float. Both ends, -1 and 1, are allowed.
    if (a < -1.0 || a > 1.0) R::fail(at, "an axis value is between -1 and 1");
    step.axes.emplace_back(name, static_cast<float>(a));
  }
}
bool perform_axes(Session& session, const Step& step) {
  // Sets the named axes and no others; an axis set by an earlier step is not reset here.
  for (const auto& [name, value] : step.axes) session.world().input().set_axis(name, value);
  return true;
}

void read_button(R&, const Entry& entry, Step& step) {
  R::only_keys(entry, {});
  if (!entry.v.is_object()) R::fail(entry.kat, "expected an object of button states, found " + R::type(entry.v));
  // need_bool() takes true or false and nothing else, so 1 is refused as a button state.
  for (const auto& [name, value] : entry.v.items())
    step.buttons.emplace_back(name, R::need_bool(value, entry.kat + "/" + runtime::escape_pointer_token(name)));
}
bool perform_button(Session& session, const Step& step) {
  // Nothing here lets a button go by itself. A full press is a step with true, a step that runs
  // frames, then a step with false.
  for (const auto& [name, held] : step.buttons) session.world().input().set_button(name, held);
  return true;
}

// {"drag_slider": OBJ, "to": v} ---------------------------------------------

void read_drag_slider(R& r, const Entry& entry, Step& step) {
  R::only_keys(entry, {"to"});
  step.object = r.object(entry.v, entry.kat);
  // A missing "to" is reported at the step itself, a bad one at its own pointer. The slider's
  // range plays no part here, as the slider is only found when the step runs.
  step.number = R::need_float(R::need_key(entry.j, entry.at, "to", entry.what), entry.member("to"));
}
std::string describe_drag_slider(const Step& step) {
  return "drag_slider " + step.object->describe() + " to " + format_number(step.number);
}
bool perform_drag_slider(Session& session, const Step& step) {
  platform::GameObject* object = target(session, step);
  if (object == nullptr) return false;
  auto* slider = object->get_component<platform::Slider>();
  // session.fail() returns false, so this both reports the step and ends it.
  if (slider == nullptr) return session.fail(step, "'" + object->path() + "' has no Slider");
  // As with a click, a slider that is not shown cannot be dragged.
  if (slider->runs()) {
    slider->set_value_from_user(step.number);
  } else {
    // A hidden slider leaves a log line and the step still succeeds, so a scenario that cares has
    // to expect that line.
    session.world().log().write("drag on '" + object->path() + "' ignored: the slider is not shown");
  }
  // Runs whether or not the slider moved, so the step costs one frame either way.
  session.world().step();
  return true;
}

// {"look_at" / "walk_to": OBJ, ...} and {"look_up": degrees, ...} ------------

// The options every move has: the view, the touch field, the time allowed.
void read_move_options(R& r, const Entry& entry, Step& step) {
  // References are only checked for form here; an option that is left out leaves its member unset.
  if (entry.j.contains("view")) step.view = r.object(entry.j["view"], entry.member("view"));
  if (entry.j.contains("touch_field")) step.touch_field = r.object(entry.j["touch_field"], entry.member("touch_field"));
  // step.seconds also serves other kinds, so it is written in both cases: the time given, or 10
  // seconds.
  step.seconds = entry.j.contains("within_seconds")
                     ? R::need_seconds(entry.j["within_seconds"], entry.member("within_seconds"))
                     : 10.0;
}
// Without the key `out` keeps its default. Unlike ScenarioReader::tolerance(), this refuses 0.
void read_positive(const Entry& entry, const char* key, float& out, const char* problem) {
  if (!entry.j.contains(key)) return;
  out = R::need_float(entry.j[key], entry.member(key));
  // Tested after narrowing to float, so 1e-50, which is above 0 as a double but becomes 0 as a
  // float, is refused too.
  if (!(out > 0)) R::fail(entry.member(key), problem);
}

void read_look_at(R& r, const Entry& entry, Step& step) {
  R::only_keys(entry, {"view", "touch_field", "tolerance", "within_seconds"});
  step.object = r.object(entry.v, entry.kat);
  read_move_options(r, entry, step);
  read_positive(entry, "tolerance", step.tolerance, "a tolerance is above 0");
}
void read_walk_to(R& r, const Entry& entry, Step& step) {
  // Unlike look_at, this takes "stick" and "radius" but no "tolerance", which would be refused
  // here as an unknown key.
  R::only_keys(entry, {"view", "touch_field", "stick", "radius", "within_seconds"});
  step.object = r.object(entry.v, entry.kat);
  read_move_options(r, entry, step);
  if (entry.j.contains("stick")) step.stick = r.object(entry.j["stick"], entry.member("stick"));
  read_positive(entry, "radius", step.radius, "a radius is above 0");
}
void read_look_up(R& r, const Entry& entry, Step& step) {
  R::only_keys(entry, {"view", "touch_field", "tolerance", "within_seconds"});
  step.pitch = R::need_float(entry.v, entry.kat);
  // Both ends are allowed. Written as a negated range, the test would refuse NaN as well.
  if (!(step.pitch >= -89.0f && step.pitch <= 89.0f)) R::fail(entry.kat, "a pitch is between -89 and 89 degrees");
  read_move_options(r, entry, step);
  read_positive(entry, "tolerance", step.tolerance, "a tolerance is above 0");
}
// The value is an angle and step.object stays unset, so describe_on_object() cannot be used for
// this kind.
std::string describe_look_up(const Step& step) { return "look_up " + format_number(step.pitch); }
bool perform_move_step(Session& session, const Step& step) {
  std::string error;
  // The left side runs first and fills `error`; session.fail() is called only if the move returned
  // false, and its own false becomes the result.
  return perform_move(session.world(), step, error) || session.fail(step, error);
}

// {"press_at": [x, y], "pointer_id", "to": [x, y], "drag_seconds", "screen": [w, h]}

void read_press_at(R&, const Entry& entry, Step& step) {
  R::only_keys(entry, {"pointer_id", "to", "drag_seconds", "screen"});
  step.at = R::need_vec2(entry.v, entry.kat);
  if (entry.j.contains("pointer_id"))
    step.pointer_event.pointer_id = R::need_int(entry.j["pointer_id"], entry.member("pointer_id"));
  // Without "to" the press is a plain tap, and perform_press() does not look at step.seconds.
  if (entry.j.contains("to")) step.to = R::need_vec2(entry.j["to"], entry.member("to"));
  // The default of 0.2 s at 0.02 s a frame gives 0.2 / 0.02 = 10 moves, one a frame, plus a frame
  // each for pressing and lifting: 12 in all. A drag of 0 seconds still makes one move, straight
  // to the end.
  step.seconds =
      entry.j.contains("drag_seconds") ? R::need_seconds(entry.j["drag_seconds"], entry.member("drag_seconds")) : 0.2;
  if (entry.j.contains("screen")) {
    // perform_press() sets this size before the press and does not set it back afterwards.
    step.screen = R::need_vec2(entry.j["screen"], entry.member("screen"));
    if (!(step.screen->x >= 1 && step.screen->y >= 1))
      R::fail(entry.member("screen"), "a screen is at least 1x1 pixels");
  }
}
std::string describe_press_at(const Step& step) {
  // The end point is added only for a drag, so a tap shows just its position.
  return "press_at [" + format_number(step.at.x) + ", " + format_number(step.at.y) + "]" +
         (step.to ? " to [" + format_number(step.to->x) + ", " + format_number(step.to->y) + "]" : std::string());
}
bool perform_press_at(Session& session, const Step& step) {
  std::string error;
  // A press that hits nothing becomes a failed step here, with the text perform_press() wrote.
  return perform_press(session.world(), step, error) || session.fail(step, error);
}

// Each row ties a JSON key to the functions that read, describe and perform it. The read function
// has to fill in whatever the other two dereference, such as step.object. Names must be unique:
// kind_of() would take a second row of the same name for a second kind and refuse the step.
constexpr StepKind rows[] = {
    {"click", read_click, describe_on_object, perform_click, ""},
    {"pointer_down", read_pointer, describe_on_object, perform_pointer_down, ""},
    {"pointer_up", read_pointer, describe_on_object, perform_pointer_up, ""},
    {"touches", read_touches, describe_by_name, perform_touches, ""},
    {"mouse", read_mouse, describe_by_name, perform_mouse, ""},
    {"axes", read_axes, describe_by_name, perform_axes, ""},
    {"button", read_button, describe_by_name, perform_button, ""},
    {"drag_slider", read_drag_slider, describe_drag_slider, perform_drag_slider, ""},
    {"look_at", read_look_at, describe_on_object, perform_move_step, ""},
    {"walk_to", read_walk_to, describe_on_object, perform_move_step, ""},
    {"look_up", read_look_up, describe_look_up, perform_move_step, ""},
    {"press_at", read_press_at, describe_press_at, perform_press_at, ""},
};

}  // namespace

// The span refers to a table with static storage, so steps can go on pointing at their rows.
std::span<const StepKind> input_step_kinds() { return rows; }

}  // namespace app::scenario_detail
