/*
 * Switches its own object off when a collider tagged Player enters the trigger; other colliders
 * leave it on.
 */
#include "hazards/collision.h"

#include "platform/colliders.h"

namespace game {

void collision::on_trigger_enter(platform::Collider& other) {
  if (other.game_object().compare_tag("Player")) game_object().set_active(false);
}

void collision::describe(platform::ClassBuilder<collision>& c) {
  c.summary("A trigger volume that vanishes when the player touches it (a cobweb, a curtain of dust)");
}

}  // namespace game
