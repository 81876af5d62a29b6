#pragma once
// Turns the guide arrow toward the player's current goal.

#include "platform/registry.h"

namespace game {

class Look_At_Target : public platform::Component {
 public:
  static platform::Ref<Look_At_Target> instance;  // the arrow created last; read by nothing
  platform::Ref<platform::GameObject> target;     // none: the arrow keeps its orientation
  platform::Ref<platform::GameObject> levels;     // not used
  bool look = false;                              // not used

  void on_create() override;
  void on_start() override;
  void on_frame() override;
  void Set_Target(platform::GameObject* trans);

  static void describe(platform::ClassBuilder<Look_At_Target>& c);
};

}  // namespace game
