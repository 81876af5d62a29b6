#pragma once
// The look bridge on the player: every frame it hands the touch field's delta
// to the look of the first-person controller on the same object.

#include "platform/registry.h"

namespace game {

class FixedTouchField;

class MyScript : public platform::Component {
 public:
  platform::Ref<FixedTouchField> touchField;  // the touch field, set in the scene

  void on_frame() override;
  static void describe(platform::ClassBuilder<MyScript>& c);
};

}  // namespace game
