#include "player/player_components.h"

#include "platform/registry.h"
#include "player/AttackObjects.h"
#include "player/Door.h"
#include "player/HurdlesManager.h"
#include "player/Props.h"
#include "player/collision.h"
#include "player/keys.h"

namespace game {

void register_player_components() {
  platform::Registry& r = platform::registry();
  if (r.find("keys") != nullptr) return;
  r.add<keys>("keys");
  r.add<Door>("Door");
  r.add<Props>("Props");
  r.add<HurdlesManager>("HurdlesManager");
  r.add<AttackObjects>("AttackObjects");
  r.add<collision>("collision");
}

}  // namespace game
