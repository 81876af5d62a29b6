// How steps, expectations and object references are named in reports.

#include "app/scenario_model.h"

#include <cstdio>

namespace app::scenario_detail {

// Builds a compact name from the parts that are set: the path, or component.field when a component
// is given, then the index in brackets, then "/#n" for each child step. With component "Door",
// field "panels", index 2 and children 0 and 3 the result is "Door.panels[2]/#0/#3".
std::string ObjectRef::describe() const {
  std::string out = component.empty() ? path : component + "." + field;
  // Tests that an index is present, not its value, so index 0 still prints as "[0]".
  if (index) out += "[" + std::to_string(*index) + "]";
  for (std::size_t c : children) out += "/#" + std::to_string(c);
  return out;
}

// Names what is checked, without the expected value or the comparison. Kinds whose parser branch
// must fill `object` dereference it directly; an Expectation built by hand has to fill it too.
std::string Expectation::describe() const {
  // For kinds where the object is optional: gives " on " and its name, or nothing when none was
  // named.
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
    case Kind::rotation:
      return "rotation " + object->describe();
    case Kind::enabled:
      return "enabled " + component + on();
    case Kind::audio:
      return "audio " + name + " " + object->describe();
    case Kind::distance:
      // Needs both `object` and `other`, which the parser takes from a two-element array.
      return "distance " + object->describe() + " to " + other->describe();
  }
  // Reached only by a value outside the cases above, since each of them returns.
  return "?";
}

// For until and expect the name comes from the nested expectation, as in "until text HUD/Score".
std::string Step::describe() const {
  // Uses %g to keep numbers short: 10.0 prints as "10" and 0.2 as "0.2", with six significant
  // digits at most.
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
    case Kind::drag_slider:
      return "drag_slider " + object->describe() + " to " + fmt(number);
    case Kind::load_scene:
      return "load_scene " + text;
    case Kind::set_preference:
      return "set_preference " + text;
    case Kind::look_at:
      return "look_at " + object->describe();
    case Kind::walk_to:
      return "walk_to " + object->describe();
    case Kind::look_up:
      return "look_up " + fmt(pitch);
    // Adds the drag's end only when there is one: "press_at [10, 20] to [30, 40]".
    case Kind::press_at:
      return "press_at [" + fmt(at.x) + ", " + fmt(at.y) + "]" +
             (to ? " to [" + fmt(to->x) + ", " + fmt(to->y) + "]" : std::string());
  }
  return "?";
}

}  // namespace app::scenario_detail
