#include "enemies/enemies_components.h"

#include "enemies/AICompanion.h"
#include "enemies/ButtonPressEvents.h"
#include "enemies/CatMovement.h"
#include "enemies/CheckParticleCol.h"
#include "enemies/EnemyAttackHit.h"
#include "enemies/EnemySightNew.h"
#include "enemies/eatfood.h"
#include "enemies/moveto.h"
#include "enemies/moveto1.h"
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
  r.add<eatfood>("eatfood");
  r.add<moveto>("moveto");
  r.add<moveto1>("moveto1");
  r.add<AICompanion>("AICompanion");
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
