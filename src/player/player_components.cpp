/*
 * Adds the player component classes to the platform registry, each under a string equal to its C++
 * class name. Every add call is a template over the class, so a new component needs its header
 * included here as well as its own add call.
 */
#include "player/player_components.h"

#include "platform/registry.h"
#include "player/AttackObjects.h"
#include "player/Bullet.h"
#include "player/Door.h"
#include "player/DropMarkerEffect.h"
#include "player/FixedButton.h"
#include "player/FixedTouchField.h"
#include "player/HurdlesManager.h"
#include "player/MouseLook.h"
#include "player/MyScript.h"
#include "player/PlayerDamage.h"
#include "player/Props.h"
#include "player/cameraMove.h"
#include "player/collision.h"
#include "player/dropObjects.h"
#include "player/hurdlesDamage.h"
#include "player/keys.h"
#include "player/playerControls.h"
#include "player/rotateplayer.h"

namespace game {

void register_player_components() {
  platform::Registry& r = platform::registry();
  // Finding "keys" means an earlier call already registered the set, so a repeat call changes
  // nothing. It stands for the whole list here and must stay in it.
  if (r.find("keys") != nullptr) return;
  r.add<keys>("keys");
  r.add<Door>("Door");
  r.add<Props>("Props");
  r.add<FixedTouchField>("FixedTouchField");
  r.add<FixedButton>("FixedButton");
  r.add<MouseLook>("MouseLook");
  r.add<MyScript>("MyScript");
  r.add<rotateplayer>("rotateplayer");
  r.add<dropObjects>("dropObjects");
  r.add<DropMarkerEffect>("DropMarkerEffect");
  r.add<hurdlesDamage>("hurdlesDamage");
  r.add<cameraMove>("cameraMove");
  r.add<playerControls>("playerControls");
  r.add<PlayerDamage>("PlayerDamage");
  r.add<HurdlesManager>("HurdlesManager");
  r.add<AttackObjects>("AttackObjects");
  r.add<Bullet>("Bullet");
  r.add<collision>("collision");
}

}  // namespace game
