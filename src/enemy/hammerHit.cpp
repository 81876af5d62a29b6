#include "enemy/hammerHit.h"

#include "enemy/EnemySightNew.h"
#include "flow/GameManager.h"
#include "platform/navigation_agent.h"
#include "platform/services.h"

namespace game {

void hammerHit::on_start() { anim = GameManager::instance->butcher->get_component<platform::Animator>(); }

void hammerHit::on_trigger_enter(platform::Collider& other) {
  // The head meets bodies, not other volumes: the enemy's investigation
  // sphere reaches metres beyond its body and is no place to be struck.
  if (other.isTrigger) return;
  platform::log("Hit");
  if (other.game_object().tag() != "Enemy") return;
  platform::log("Hit");
  GameManager& gm = *GameManager::instance;
  platform::GameObject& enemy = *gm.butcher;
  // The dying enemy stops where it stands.
  platform::NavigationAgent& agent = enemy.need_component<platform::NavigationAgent>();
  agent.set_destination(enemy.transform().position());
  agent.velocity = platform::Vec3(0, 0, 0);
  agent.isStopped = true;
  enemy.need_component<EnemySightNew>().set_enabled(false);
  gm.enemyDie = true;
  anim->set_trigger("Die");
  for (int layer = 0; layer < 3; ++layer) anim->set_layer_weight(layer, 0.0f);
  start_routine("enemyDeath", enemyDeath());
}

platform::Routine hammerHit::enemyDeath() {
  GameManager& gm = *GameManager::instance;
  gm.butcher->need_component<EnemySightNew>().destroyParticles->set_active(true);
  co_await platform::wait_seconds(3.0);
  gm.butcher->set_active(false);
  co_await platform::wait_seconds(1.0);
  gm.gameWinPanel();
}

void hammerHit::describe(platform::ClassBuilder<hammerHit>& c) {
  c.summary("The hammer's blow: touching the enemy defeats it and wins the level");
  c.field("anim", &hammerHit::anim);
}

}  // namespace game
