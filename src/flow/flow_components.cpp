/*
 * Makes the flow components known to the registry under their class names, which is how they are
 * looked up.
 */
#include "flow/flow_components.h"

#include "flow/GameManager.h"
#include "flow/LevelChanger.h"
#include "flow/LevelSelection.h"
#include "flow/MenuManager.h"
#include "flow/Splash.h"
#include "flow/UIManager.h"
#include "flow/stopTime.h"
#include "platform/registry.h"

namespace game {

void register_flow_components() {
  platform::Registry& r = platform::registry();
  // GameManager, added first, stands for the whole set: a repeated call finds it and adds nothing
  // twice.
  if (r.find("GameManager") != nullptr) return;
  r.add<GameManager>("GameManager");
  r.add<UIManager>("UIManager");
  r.add<LevelChanger>("LevelChanger");
  r.add<Splash>("Splash");
  r.add<stopTime>("stopTime");
  r.add<MenuManager>("MenuManager");
  r.add<LevelSelection>("LevelSelection");
}

}  // namespace game
