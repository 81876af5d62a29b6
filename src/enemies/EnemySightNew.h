#pragma once
// The enemy. Holds the per-level spawn points the level setup reads and the
// target the level timer sets; its patrol, sight and pursuit arrive with the
// enemy work.

#include <vector>

#include "platform/registry.h"

namespace game {

class EnemySightNew : public platform::Component {
 public:
  /// Entry i: the enemy's spawn entry of level i; its child 0 is the spawn
  /// position, its children are the patrol waypoints.
  std::vector<platform::Ref<platform::GameObject>> butcherSpawnPoints;
  /// What the chase pursues; none until the enemy has a quarry.
  platform::Ref<platform::GameObject> target;

  /// One chase step: the chase layer of the enemy's animator takes over from
  /// the attack layer. Nothing once the enemy has been defeated. Steering
  /// toward `target` comes with the navigation agent.
  void onChase();

  static void describe(platform::ClassBuilder<EnemySightNew>& c);
};

}  // namespace game
