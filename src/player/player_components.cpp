/*
 * Adds the player's component types to the shared registry, each under a string that matches its
 * class name.
 */
#include "player/player_components.h"

#include "platform/registry.h"
#include "player/ButtonPressEvents.h"
#include "player/FixedButton.h"
#include "player/FixedTouchField.h"
#include "player/MouseLook.h"
#include "player/MyScript.h"
#include "player/PlayerDamage.h"
#include "player/cameraMove.h"
#include "player/playerControls.h"
#include "player/rotateplayer.h"

namespace game {

void register_player_components() {
  platform::Registry& r = platform::registry();
  // The first type added stands for the whole set: finding it means an earlier call came through
  // here, so a repeated call adds nothing twice.
  if (r.find("FixedTouchField") != nullptr) return;
  r.add<FixedTouchField>("FixedTouchField");
  r.add<FixedButton>("FixedButton");
  r.add<ButtonPressEvents>("ButtonPressEvents");
  r.add<MouseLook>("MouseLook");
  r.add<MyScript>("MyScript");
  r.add<rotateplayer>("rotateplayer");
  r.add<playerControls>("playerControls");
  r.add<cameraMove>("cameraMove");
  r.add<PlayerDamage>("PlayerDamage");
}

}  // namespace game
