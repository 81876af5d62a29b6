#pragma once
// A trigger volume that vanishes once the player touches it (a cobweb, a
// curtain of dust): its object is switched off on the player's entry.

#include "platform/registry.h"

namespace game {

class collision : public platform::Component {
 public:
  void on_trigger_enter(platform::Collider& other) override;

  static void describe(platform::ClassBuilder<collision>& c);
};

}  // namespace game
