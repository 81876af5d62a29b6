#pragma once
// The enemy. Holds the per-level spawn points the level setup reads; its
// patrol, sight and pursuit arrive with the enemy work.

#include <vector>

#include "platform/registry.h"

namespace game {

class EnemySightNew : public platform::Component {
 public:
  /// Entry i: the enemy's spawn entry of level i; its child 0 is the spawn
  /// position, its children are the patrol waypoints.
  std::vector<platform::Ref<platform::GameObject>> butcherSpawnPoints;

  static void describe(platform::ClassBuilder<EnemySightNew>& c) {
    c.field("butcherSpawnPoints", &EnemySightNew::butcherSpawnPoints);
  }
};

}  // namespace game
