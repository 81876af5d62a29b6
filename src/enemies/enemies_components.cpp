#include "enemies/enemies_components.h"

#include "enemies/CatMovement.h"
#include "enemies/EnemySightNew.h"
#include "platform/registry.h"

namespace game {

void register_enemies_components() {
  platform::Registry& r = platform::registry();
  if (r.find("EnemySightNew") != nullptr) return;
  r.add<EnemySightNew>("EnemySightNew");
  r.add<CatMovement>("CatMovement");
}

}  // namespace game
