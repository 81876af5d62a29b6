/*
 * Adds the enemy, cat and companion classes to the shared registry under their lookup names.
 * EnemySightNew goes in first and doubles as the mark that makes a repeated call return early.
 */
#include "enemies/enemies_components.h"

#include "enemies/AICompanion.h"
#include "enemies/CatMovement.h"
#include "enemies/EnemySightNew.h"
#include "enemies/eatfood.h"
#include "enemies/moveto.h"
#include "enemies/moveto1.h"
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
}

}  // namespace game
