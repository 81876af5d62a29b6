#include "hazards/Bullet.h"

#include <glm/geometric.hpp>

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "platform/colliders.h"
#include "platform/services.h"
#include "platform/transform.h"
#include "player/PlayerDamage.h"

namespace game {

// Aims when switched on, from where it stands then (its launcher puts it at
// its launch point first), and once more at its start step, in the frame
// after its first activation.
void Bullet::on_enable() { aim(); }
void Bullet::on_start() { aim(); }

void Bullet::aim() {
  target = GameManager::instance->head;
  const platform::Vec3 to = target->transform().position() - transform().position();
  const float length = glm::length(to);
  // Already at the head: no direction to fly in, so it stays where it is.
  const platform::Vec3 d = length > 0.0f ? to / length : platform::Vec3(0, 0, 0);
  moveDirection = d * moveSpeed;
  bulletRB->velocity = moveDirection;
}

void Bullet::on_trigger_enter(platform::Collider& other) {
  if (other.game_object().compare_tag("Player")) {
    GameManager& gm = GameManager::instance.need();
    gm.collisionCount += 1;
    if (gm.collisionCount == lethal_hit) PlayerDamage::instance->playerDie();
    platform::log("Hit");
    start_routine("DisAbleObjectsP", DisAbleObjectsP());
  } else if (switch_off_.finished()) {
    // Each touch of anything else switches the projectile off the same five
    // seconds later, so the first touch of a flight is the one that counts:
    // it holds the one routine for them all, not one per wall it flies through
    // (switching off ends every routine, so a relaunch starts afresh).
    switch_off_ = start_routine("DisAbleObjects", DisAbleObjects());
  }
}

platform::Routine Bullet::DisAbleObjects() {
  co_await platform::wait_seconds(after_other);
  game_object().set_active(false);
}

platform::Routine Bullet::DisAbleObjectsP() {
  UIManager::instance->beforeblood->set_active(true);
  co_await platform::wait_seconds(blood_seconds);
  UIManager::instance->beforeblood->set_active(false);
  co_await platform::wait_seconds(after_player);
  game_object().set_active(false);
}

void Bullet::describe(platform::ClassBuilder<Bullet>& c) {
  c.summary("A projectile: flies at the player's head; the third hit is the player's death");
  c.field("moveSpeed", &Bullet::moveSpeed)
      .field("target", &Bullet::target)
      .field("bulletRB", &Bullet::bulletRB)
      .field("moveDirection", &Bullet::moveDirection);
}

}  // namespace game
