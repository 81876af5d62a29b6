#pragma once
// A drop zone: the player walking in with the level's book raises the drop
// button, and the drop hands the book in and wins the level.

#include "platform/registry.h"

namespace game {

class dropObjects : public platform::Component {
 public:
  platform::Ref<platform::GameObject> dropObjectBtn;  // the drop button

  void on_trigger_enter(platform::Collider& other) override;
  /// Hands the book in: it leaves the hands, the zone's child 0 shows it, the level is won.
  void dropObject();

  static void describe(platform::ClassBuilder<dropObjects>& c);
};

}  // namespace game
