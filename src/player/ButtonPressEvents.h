#pragma once
// Bindings run when the pointer goes down on the widget and when it comes up:
// the spray and attack buttons act while held, not on a click.

#include "platform/registry.h"
#include "platform/scene_event.h"

namespace game {

class ButtonPressEvents : public platform::Component {
 public:
  platform::SceneEvent onPress;
  platform::SceneEvent onRelease;

  void on_pointer_down(const platform::PointerEvent&) override { onPress.invoke(); }
  void on_pointer_up(const platform::PointerEvent&) override { onRelease.invoke(); }
  static void describe(platform::ClassBuilder<ButtonPressEvents>& c);
};

}  // namespace game
