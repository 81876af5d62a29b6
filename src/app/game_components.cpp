/*
 * Runs the engine's own registration first, then one call for each of nine game modules. A module
 * without a call here is not registered by this function, so a new one needs both its include and
 * its line.
 */
#include "app/game_components.h"

#include "ads/ads_components.h"
#include "cat/cat_components.h"
#include "dolls/dolls_components.h"
#include "enemy/enemy_components.h"
#include "flow/flow_components.h"
#include "guidance/guidance_components.h"
#include "hazards/hazards_components.h"
#include "objects/objects_components.h"
#include "platform/builtin_components.h"
#include "player/player_components.h"

namespace app {

void register_all_components() {
  platform::register_builtin_components();
  game::register_flow_components();
  game::register_player_components();
  game::register_objects_components();
  game::register_hazards_components();
  game::register_enemy_components();
  game::register_dolls_components();
  game::register_cat_components();
  game::register_guidance_components();
  game::register_ads_components();
}

}  // namespace app
