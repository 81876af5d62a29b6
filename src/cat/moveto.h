#pragma once
// A waypoint's trigger volume: the cat walking in switches on the next
// waypoint and walks to it. A next waypoint with a volume of its own carries
// the walk on, so a chain (or a loop) of them is the cat's route.

#include "platform/registry.h"

namespace game {

class moveto : public platform::Component {
 public:
  platform::Ref<platform::GameObject> target;  // the next waypoint

  /// Only colliders whose object is tagged "Cat" count.
  void on_trigger_enter(platform::Collider& other) override;

  static void describe(platform::ClassBuilder<moveto>& c);
};

}  // namespace game
