#include "hazards/collision.h"

#include "platform/colliders.h"

namespace game {

void collision::on_trigger_enter(platform::Collider& other) {
  if (other.game_object().compare_tag("Player")) game_object().set_active(false);
}

void collision::describe(platform::ClassBuilder<collision>&) {}

}  // namespace game
