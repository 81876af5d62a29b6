#pragma once
// Press state of an on-screen button: held from pointer down to pointer up.
// Nothing in the game reads it; buttons act through their click bindings.

#include "platform/registry.h"

namespace game {

class FixedButton : public platform::Component {
 public:
  bool Pressed = false;

  void on_pointer_down(const platform::PointerEvent&) override { Pressed = true; }
  void on_pointer_up(const platform::PointerEvent&) override { Pressed = false; }

  static void describe(platform::ClassBuilder<FixedButton>& c);
};

}  // namespace game
