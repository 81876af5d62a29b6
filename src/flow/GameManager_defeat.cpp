// The spray and hammer buttons, and the defeat of the enemy and of the dolls
// one by one (their hiding).
#include "flow/GameManager.h"

#include "enemy/EnemySightNew.h"
#include "platform/navigation_agent.h"
#include "platform/services.h"

namespace game {

using platform::at;

void GameManager::throwSpray() {
  platform::GameObject& can = *at(HandObjects, 1);
  can.child(2).set_active(true);
  can.need_component<platform::Animator>().set_bool("spray", true);
  buttonsAnimator->set_bool("spray", false);
}

void GameManager::stopSpray() {
  platform::GameObject& can = *at(HandObjects, 1);
  can.child(2).set_active(false);
  can.need_component<platform::Animator>().set_bool("spray", false);
  buttonsAnimator->set_bool("spray", true);
}

void GameManager::attack() {
  hammer->set_bool("hammerHit", true);
  buttonsAnimator->set_bool("attack", false);
}

void GameManager::stopAttack() {
  hammer->set_bool("hammerHit", false);
  buttonsAnimator->set_bool("attack", true);
}

void GameManager::EnemyDie(platform::GameObject* other) {
  static constexpr int particle_doll_levels[2] = {6, 7};
  if (other == nullptr) throw platform::MissingReference("EnemyDie: no object hit");
  defeat_hit(*other, anim, particle_doll_levels);
}

void GameManager::defeat_hit(platform::GameObject& hit, platform::Ref<platform::Animator>& A,
                             const int (&dollLevels)[2]) {
  if (hit.tag() != "Enemy") return;
  EnemySightNew& sight = hit.need_component<EnemySightNew>();
  if (sight.AIDeath) return;
  const bool doll = currentLevel == dollLevels[0] || currentLevel == dollLevels[1];
  if (doll) {
    // One doll at a time: past the last doll there is none to hit, and a hit
    // during a hide would hide the same doll twice (or skip one). Such a hit
    // is not taken, so the object it struck can still be hit later.
    if (enemyCount >= maxEnemyCount || dollHidePending_) return;
    platform::log(std::to_string(enemyCount));
    A = AIDolls->child(enemyCount).get_component<platform::Animator>();
  } else {
    // The dying enemy stops where it stands.
    platform::NavigationAgent& agent = butcher->need_component<platform::NavigationAgent>();
    agent.set_destination(butcher->transform().position());
    agent.velocity = platform::Vec3(0, 0, 0);
    agent.isStopped = true;
    butcher->need_component<EnemySightNew>().set_enabled(false);
    enemyDie = true;
  }
  A->set_trigger("Die");
  for (int layer = 0; layer < 3; ++layer) A->set_layer_weight(layer, 0.0f);
  if (doll) {
    const bool last = enemyCount == maxEnemyCount - 1;
    start_routine("hideDoll", hideDoll(A));
    if (last) start_routine("enemyDeath", enemyDeath());
  } else {
    start_routine("enemyDeath", enemyDeath());
  }
  sight.AIDeath = true;
}

platform::Routine GameManager::hideDoll(platform::Ref<platform::Animator> dying) {
  dollHidePending_ = true;
  dying->set_trigger("Die");
  for (int layer = 0; layer < 3; ++layer) dying->set_layer_weight(layer, 0.0f);
  co_await platform::wait_seconds(1.0);
  platform::GameObject& doll = AIDolls->child(enemyCount);
  doll.set_active(false);
  hideParticles->transform().set_position(doll.transform().position());
  hideParticles->set_active(true);
  co_await platform::wait_seconds(1.0);
  hideParticles->set_active(false);
  ++enemyCount;
  dollHidePending_ = false;
  if (enemyCount < maxEnemyCount) AIDolls->child(enemyCount).set_active(true);
}

platform::Routine GameManager::enemyDeath() {
  co_await platform::wait_seconds(3.0);
  gameWinPanel();
}

void GameManager::describe_defeat(platform::ClassBuilder<GameManager>& c) {
  c.operation("throwSpray", &GameManager::throwSpray)
      .operation("stopSpray", &GameManager::stopSpray)
      .operation("attack", &GameManager::attack)
      .operation("stopAttack", &GameManager::stopAttack)
      .operation("EnemyDie", &GameManager::EnemyDie)
      .read_only("dollHidePending", &GameManager::dollHidePending_);
}

}  // namespace game
