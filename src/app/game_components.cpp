/*
 * Runs the six registration functions in turn, the engine's built-in components first, then the
 * game's flow, player, enemies, guidance and ads groups, keeping no state itself.
 */
#include "app/game_components.h"

#include "ads/ads_components.h"
#include "enemies/enemies_components.h"
#include "flow/flow_components.h"
#include "guidance/guidance_components.h"
#include "platform/builtin_components.h"
#include "player/player_components.h"

namespace app {

void register_all_components() {
  platform::register_builtin_components();
  game::register_flow_components();
  game::register_player_components();
  game::register_enemies_components();
  game::register_guidance_components();
  game::register_ads_components();
}

}  // namespace app
