#pragma once
// The touch field: a screen area that follows the pointer that went down on
// it last and turns its movement into a screen delta per frame, the look
// input of the player. A field that stops running lets go of its pointer.

#include "platform/math.h"
#include "platform/registry.h"

namespace game {

class FixedTouchField : public platform::Component {
 public:
  platform::Vec2 TouchDist{0, 0};   // pixels the followed pointer moved since the last frame; 0 while none is held
  platform::Vec2 PointerOld{0, 0};  // its position at the last frame, or where it went down
  int PointerId = 0;                // the pointer that went down last: touches >= 0, the mouse < 0
  bool Pressed = false;             // a pointer is held on the field

  void on_pointer_down(const platform::PointerEvent& event) override;
  void on_pointer_up(const platform::PointerEvent& event) override;
  void on_frame() override;
  void on_disable() override;

  static void describe(platform::ClassBuilder<FixedTouchField>& c);
};

}  // namespace game
