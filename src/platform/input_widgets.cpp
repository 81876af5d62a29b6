#include "platform/input_widgets.h"

#include <cmath>

#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

namespace {
// Where pointer `id` is now: a touch is found by its identifier in the touch
// list, a mouse pointer (negative) reads the mouse. A touch that has left the
// list without its pointer-up keeps its last position.
bool pointer_position(int id, Vec2& out) {
  if (id < 0) {
    out = input().mouse_position();
    return true;
  }
  for (const Touch& t : input().touches()) {
    if (t.pointer_id == id) {
      out = t.position;
      return true;
    }
  }
  return false;
}
}  // namespace

// The stick's centre is where the pointer went down, so a thumb placed
// anywhere on the widget starts at rest. A second pointer going down while
// one holds the stick is ignored: a stray finger must not take the walk over.
void OnScreenStick::on_pointer_down(const PointerEvent& event) {
  if (held_) return;
  held_ = true;
  pointer_ = event.pointer_id;
  origin_ = event.position;
  write({0, 0});
}

void OnScreenStick::on_pointer_up(const PointerEvent& event) {
  if (held_ && event.pointer_id == pointer_) release();
}

void OnScreenStick::on_frame() {
  if (!held_) return;
  Vec2 p;
  if (!pointer_position(pointer_, p)) return;
  // A zero, negative or NaN radius would divide into infinities; one pixel
  // of drag then gives a full deflection.
  const float r = radius >= 1.0f ? radius : 1.0f;
  Vec2 v = (p - origin_) / r;
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length > 1.0f) v /= length;  // a drag past the rim keeps its direction at full deflection
  write(v);
}

// Hidden controls (the HUD switches them off at a death or a win) must not
// keep the player walking with the last deflection.
void OnScreenStick::on_disable() { release(); }

void OnScreenStick::release() {
  held_ = false;
  write({0, 0});
}

void OnScreenStick::write(Vec2 value) {
  value_ = value;
  input().set_axis(horizontalAxis, value.x);
  input().set_axis(verticalAxis, value.y);
}

void OnScreenStick::describe(ClassBuilder<OnScreenStick>& c) {
  c.summary("An on-screen stick: a pointer drag fed into two virtual axes");
  c.field("radius", &OnScreenStick::radius)
      .field("horizontalAxis", &OnScreenStick::horizontalAxis)
      .field("verticalAxis", &OnScreenStick::verticalAxis);
}

void OnScreenButton::on_pointer_down(const PointerEvent&) {
  held_ = true;
  input().set_button(button, true);
}

void OnScreenButton::on_pointer_up(const PointerEvent&) {
  held_ = false;
  input().set_button(button, false);
}

void OnScreenButton::on_disable() {
  if (!held_) return;
  held_ = false;
  input().set_button(button, false);
}

void OnScreenButton::describe(ClassBuilder<OnScreenButton>& c) {
  c.summary("An on-screen button that holds a virtual button while pressed");
  c.field("button", &OnScreenButton::button);
}

}  // namespace platform
