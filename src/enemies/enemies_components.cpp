#include "enemies/enemies_components.h"

#include "enemies/ButtonPressEvents.h"
#include "enemies/CatMovement.h"
#include "enemies/CheckParticleCol.h"
#include "enemies/EnemyAttackHit.h"
#include "enemies/EnemySightNew.h"
#include "enemies/HauntedVentriloquistSound.h"
#include "enemies/aidDolls.h"
#include "enemies/hammerHit.h"
#include "enemies/hidePosition.h"
#include "enemies/spray.h"
#include "enemies/sprayNew.h"
#include "platform/registry.h"

namespace game {

void register_enemies_components() {
  platform::Registry& r = platform::registry();
  if (r.find("EnemySightNew") != nullptr) return;
  r.add<EnemySightNew>("EnemySightNew");
  r.add<CatMovement>("CatMovement");
  r.add<sprayNew>("sprayNew");
  r.add<hammerHit>("hammerHit");
  r.add<CheckParticleCol>("CheckParticleCol");
  r.add<spray>("spray");
  r.add<aidDolls>("aidDolls");
  r.add<hidePosition>("hidePosition");
  r.add<HauntedVentriloquistSound>("HauntedVentriloquistSound");
  r.add<EnemyAttackHit>("EnemyAttackHit");
  r.add<ButtonPressEvents>("ButtonPressEvents");
}

}  // namespace game
