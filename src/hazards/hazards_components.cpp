/*
 * Adds the hazard component types to the platform registry, each under its name as a string.
 */
#include "hazards/hazards_components.h"

#include "hazards/AttackObjects.h"
#include "hazards/Bullet.h"
#include "hazards/HurdlesManager.h"
#include "hazards/collision.h"
#include "hazards/hurdlesDamage.h"
#include "platform/registry.h"

namespace game {

void register_hazards_components() {
  platform::Registry& r = platform::registry();
  // HurdlesManager is added first, so its presence shows that the set is already registered.
  if (r.find("HurdlesManager") != nullptr) return;
  r.add<HurdlesManager>("HurdlesManager");
  r.add<hurdlesDamage>("hurdlesDamage");
  r.add<AttackObjects>("AttackObjects");
  r.add<Bullet>("Bullet");
  r.add<collision>("collision");
}

}  // namespace game
