#include "objects/dropObjects.h"

#include "flow/GameManager.h"
#include "platform/colliders.h"

namespace game {

namespace {
constexpr int kHandedInEntry = 2;  // the hand-held object that is handed in here
}

void dropObjects::on_trigger_enter(platform::Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  GameManager& gm = GameManager::instance.need();
  if (!platform::at(gm.HandObjects, kHandedInEntry)->active_self()) return;
  dropObjectBtn->set_active(true);
  gm.buttonsAnimator->set_bool("throw", true);
}

void dropObjects::dropObject() {
  GameManager& gm = GameManager::instance.need();
  platform::at(gm.HandObjects, kHandedInEntry)->set_active(false);
  game_object().child(0).set_active(true);
  gm.buttonsAnimator->set_bool("throw", false);
  // Lowered with the drop: left up, it would stay clickable over the win
  // panel and win the level once more per press.
  dropObjectBtn->set_active(false);
  gm.gameWinPanel();
}

void dropObjects::describe(platform::ClassBuilder<dropObjects>& c) {
  c.summary("A drop zone: the level's book handed in here wins the level");
  c.field("dropObjectBtn", &dropObjects::dropObjectBtn).operation("dropObject", &dropObjects::dropObject);
}

}  // namespace game
