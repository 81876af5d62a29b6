#include "player/FixedTouchField.h"

#include "platform/services.h"

namespace game {

void FixedTouchField::on_pointer_down(const platform::PointerEvent& event) {
  Pressed = true;
  PointerId = event.pointer_id;
  PointerOld = event.position;
}

void FixedTouchField::on_pointer_up(const platform::PointerEvent&) { Pressed = false; }

void FixedTouchField::on_frame() {
  if (!Pressed) {
    TouchDist = {0, 0};
    return;
  }
  // The followed finger is found by its identifier, not by its place in the
  // touch list: when another finger (the stick's thumb) lifts first, the list
  // closes up and the place would name a different finger, or none, and the
  // view would jump. A finger that is gone gives no movement; only a mouse
  // pointer (a negative identifier) reads the mouse.
  platform::Vec2 p = PointerOld;
  if (PointerId < 0) {
    p = platform::input().mouse_position();
  } else {
    for (const platform::Touch& touch : platform::input().touches()) {
      if (touch.pointer_id == PointerId) {
        p = touch.position;
        break;
      }
    }
  }
  TouchDist = p - PointerOld;
  PointerOld = p;
}

// The controls are switched off at a win, the treasure box and the cat's
// run-off, often mid-drag, and a switched-off widget gets no pointer up: the
// field would keep its last delta for the bridge, and when it ran again it
// would follow the old finger from where it was. It lets go instead; the next
// touch starts a new look.
void FixedTouchField::on_disable() {
  Pressed = false;
  TouchDist = {0, 0};
}

void FixedTouchField::describe(platform::ClassBuilder<FixedTouchField>& c) {
  c.summary("The touch field: a finger's drag on it becomes the player's look input");
  c.field("TouchDist", &FixedTouchField::TouchDist)
      .field("PointerOld", &FixedTouchField::PointerOld)
      .field("PointerId", &FixedTouchField::PointerId)
      .field("Pressed", &FixedTouchField::Pressed);
}

}  // namespace game
