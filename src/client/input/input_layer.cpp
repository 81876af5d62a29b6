/*
 * Turns window events into what the engine's world takes: pointers go to its router, the look
 * button straight to one field, and keys become axes, a button or a tap. handle() only records
 * movement keys; before_step() writes them as axes, and after_step() lifts a tap that handle() put
 * down. Each world step therefore has to run between those two calls. Losing the focus lets go of
 * everything at once.
 */
#include "client/input/input_layer.h"

#include <utility>

#include "platform/game_object.h"
#include "platform/rect_transform.h"
#include "platform/widgets.h"
#include "runtime/world.h"

namespace client {

namespace {

// Does not ask whether the button is interactable, so a locked one that is shown still ends the
// search for a button to tap.
bool shown_button(const platform::GameObject& object) {
  const auto* button = object.get_component<platform::Button>();
  return button != nullptr && button->runs() && object.active_in_hierarchy();
}

}  // namespace

InputLayer::InputLayer(runtime::World& world, KeyBindings bindings) : world_(world), bindings_(std::move(bindings)) {}

void InputLayer::handle(const InputEvent& event) {
  runtime::PointerRouter& pointers = world_.pointers();
  switch (event.kind) {
    case InputEvent::Kind::pointer_down:
      pointers.down(event.pointer, event.position);
      break;
    case InputEvent::Kind::pointer_move:
      if (event.pointer == kMousePointer) mouse_ = event.position;
      pointers.move(event.pointer, event.position);
      break;
    case InputEvent::Kind::pointer_up:
      pointers.up(event.pointer, event.position);
      break;
    case InputEvent::Kind::mouse_look_down:
      // The press goes directly to the field, past the router, so widgets lying over it do not
      // matter. A second press while looking is ignored, which keeps one press to one release.
      if (!looking_) {
        if (platform::GameObject* field = world_.find(bindings_.look_field);
            field != nullptr && field->active_in_hierarchy()) {
          mouse_ = event.position;
          world_.input().set_mouse_position(mouse_);
          world_.queue_pointer_down(*field, {kMouseLookPointer, mouse_});
          looking_ = true;
        }
      }
      break;
    case InputEvent::Kind::mouse_look_up:
      if (looking_) {
        // Not asked whether it is active, unlike on the press: a field hidden during the drag
        // still gets its release. If the field is gone, looking ends all the same.
        if (platform::GameObject* field = world_.find(bindings_.look_field))
          world_.queue_pointer_up(*field, {kMouseLookPointer, event.position});
        looking_ = false;
      }
      break;
    case InputEvent::Kind::key_down:
    case InputEvent::Kind::key_up:
      set_key(event.key, event.kind == InputEvent::Kind::key_down);
      break;
    case InputEvent::Kind::focus_lost:
      release_everything();
      focused_ = false;
      break;
    case InputEvent::Kind::focus_gained:
      // Brings no keys back: a key held through the focus loss counts again only with its next
      // key_down.
      focused_ = true;
      break;
    case InputEvent::Kind::resized:
      pointers.set_screen_size(event.position);
      break;
    case InputEvent::Kind::quit:
      break;
  }
}

void InputLayer::set_key(Key key, bool down) {
  switch (key) {
    case Key::a:
    case Key::left:
      held_[kLeft] = down;
      break;
    case Key::d:
    case Key::right:
      held_[kRight] = down;
      break;
    case Key::w:
    case Key::up:
      held_[kForward] = down;
      break;
    case Key::s:
    case Key::down:
      held_[kBack] = down;
      break;
    case Key::space:
      world_.input().set_button(bindings_.jump_button, down);
      break;
    case Key::e:
      if (down) tap_first_shown(bindings_.context_buttons, true);
      break;
    case Key::escape:
      if (down) tap_first_shown(bindings_.escape_buttons, false);
      break;
    case Key::f1:
    case Key::f9:
    case Key::f11:
      break;  // the window's own
  }
}

// Opposite keys cancel out to 0. With D held, 1 is written before each step; after its release one
// last write of 0 clears the axis and the flag, and the following calls return early, leaving the
// axes to the stick.
void InputLayer::before_step() {
  const float x = (held_[kRight] ? 1.0f : 0.0f) - (held_[kLeft] ? 1.0f : 0.0f);
  const float y = (held_[kForward] ? 1.0f : 0.0f) - (held_[kBack] ? 1.0f : 0.0f);
  // Written only while the keys are in use, so that the on-screen stick's
  // axes are not overwritten by a keyboard nobody touches.
  if (x == 0 && y == 0 && !axes_written_) return;
  world_.input().set_axis(bindings_.horizontal_axis, x);
  world_.input().set_axis(bindings_.vertical_axis, y);
  axes_written_ = x != 0 || y != 0;
}

void InputLayer::after_step() {
  if (!tap_down_) return;
  // Lifts at the remembered point rather than at the button's present place, since the step may
  // have moved or hidden the button.
  world_.pointers().up(kKeyTapPointer, tap_at_);
  tap_down_ = false;
}

// The order of the paths decides: Escape taps the pause button while it is shown, and reaches
// Resume only when it is not. With `children` set, the direct children are tried in order, and
// neither the object itself nor deeper descendants.
void InputLayer::tap_first_shown(const std::vector<std::string>& paths, bool children) {
  if (tap_down_) return;  // one tap at a time: the last one lifts after the next step
  for (const std::string& path : paths) {
    platform::GameObject* object = world_.find(path);
    if (object == nullptr || !object->active_in_hierarchy()) continue;
    if (!children) {
      if (shown_button(*object)) return tap(*object);
      continue;
    }
    for (std::size_t i = 0; i < object->child_count(); ++i) {
      platform::GameObject& child = object->child(static_cast<std::ptrdiff_t>(i));
      if (shown_button(child)) return tap(child);
    }
  }
}

// A tap where the layout puts the button, through the routing as a finger's
// would go: whatever lies over the button there takes it instead.
void InputLayer::tap(platform::GameObject& widget) {
  const auto rect = platform::screen_rect(widget, world_.pointers().screen_size());
  // Without a rectangle there is no place to tap; tap_down_ stays false, so the key does nothing
  // and the next one is free to try.
  if (!rect) return;
  tap_at_ = rect->center();
  world_.pointers().down(kKeyTapPointer, tap_at_);
  tap_down_ = true;
}

void InputLayer::release_everything() {
  world_.pointers().release_all();
  if (looking_) {
    if (platform::GameObject* field = world_.find(bindings_.look_field))
      world_.queue_pointer_up(*field, {kMouseLookPointer, mouse_});
    looking_ = false;
  }
  // release_all() has already let go of the tap's pointer, so after_step() must not lift it again.
  tap_down_ = false;
  // axes_written_ is left as it is: if the keys had written an axis, the next before_step() still
  // sees the flag and sets both axes to 0.
  held_.fill(false);
  world_.input().set_button(bindings_.jump_button, false);
}

}  // namespace client
