#include "hazards/AttackObjects.h"

#include "flow/GameManager.h"
#include "platform/colliders.h"
#include "platform/errors.h"
#include "platform/services.h"
#include "platform/transform.h"

namespace game {

void AttackObjects::on_start() {
  GameManager& gm = GameManager::instance.need();
  if (gm.currentLevel == 9) {
    gm.butcher->need_component<platform::SphereCollider>().radius = hammer_level_radius;
  }
  invoke_repeating("activateObjects", first_launch, launch_period);
}

// The projectile goes to its launch point before it is switched on: it aims
// as it comes on, so it must already stand where it is launched from, or a
// relaunch would set off from wherever it vanished. One that is still flying
// is only put back at its launch point and keeps its course.
void AttackObjects::activateObjects() {
  itemNo = platform::random().range(0, 2);
  platform::GameObject& projectile = AttackingObjects->child(itemNo);
  const platform::GameObject& from = platform::at(positions, itemNo).need();
  projectile.transform().set_position(from.transform().position());
  projectile.set_active(true);
}

void AttackObjects::describe(platform::ClassBuilder<AttackObjects>& c) {
  c.summary("A projectile launcher: one of its two projectiles at the player's head every second");
  c.field("AttackingObjects", &AttackObjects::AttackingObjects)
      .field("itemNo", &AttackObjects::itemNo)
      .field("positions", &AttackObjects::positions)
      // Called by the component's own launch schedule, by name.
      .operation("activateObjects", &AttackObjects::activateObjects);
}

}  // namespace game
