#pragma once
// A launcher: from 2 s after it starts, once a second, one of its two
// projectiles (drawn at random) is put at its launch point and switched on,
// which sends it at the player's head. In the hammer level it also widens the
// enemy's investigation sphere, so the fight stays around the player.

#include <vector>

#include "platform/registry.h"

namespace game {

class AttackObjects : public platform::Component {
 public:
  platform::Ref<platform::GameObject> AttackingObjects;        // children 0 and 1: the projectiles
  int itemNo = 0;                                              // the child drawn at the last launch
  std::vector<platform::Ref<platform::GameObject>> positions;  // entry i: launch point of child i

  static constexpr float first_launch = 2.0f;   // seconds of scaled time after the start
  static constexpr float launch_period = 1.0f;  // seconds between launches
  static constexpr float hammer_level_radius = 10.0f;

  void on_start() override;

  static void describe(platform::ClassBuilder<AttackObjects>& c);

 private:
  void activateObjects();
};

}  // namespace game
