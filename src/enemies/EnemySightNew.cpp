/*
 * Switches the enemy's animator from attack to chase, unless the game manager already counts the
 * enemy as dead.
 */
#include "enemies/EnemySightNew.h"

#include "flow/GameManager.h"
#include "platform/animator.h"

namespace game {

void EnemySightNew::onChase() {
  if (GameManager::instance->enemyDie) return;
  // Looked up at each call, so the step does not depend on any earlier setup of this component.
  auto& anim = game_object().need_component<platform::Animator>();
  anim.set_bool("Investigate", false);
  anim.set_layer_weight(1, 1.0f);
  anim.set_layer_weight(2, 0.0f);
}

void EnemySightNew::describe(platform::ClassBuilder<EnemySightNew>& c) {
  c.field("butcherSpawnPoints", &EnemySightNew::butcherSpawnPoints)
      .field("target", &EnemySightNew::target)
      .operation("onChase", &EnemySightNew::onChase);
}

}  // namespace game
