#include "guidance/PlayerEvents.h"

#include "flow/GameManager.h"
#include "platform/colliders.h"

namespace game {

using platform::at;

void PlayerEvents::on_trigger_enter(platform::Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  GameManager& gm = GameManager::instance.need();
  // The manager's own level, not a fresh preference read. A level without an
  // information line stops here: no text, no bulb change, no scene event.
  gm.loadInformation(at(gm.sentence, gm.currentLevel));
  at(gm.bulb, 0)->set_enabled(true);
  at(gm.bulb, 1)->set_enabled(false);
  OnEnterEvent.invoke();
}

void PlayerEvents::on_trigger_exit(platform::Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  GameManager& gm = GameManager::instance.need();
  // A typing still under way is not stopped: its remaining characters land
  // after the cleared text and its last step puts the whole line back.
  gm.infoText->text.clear();
  at(gm.bulb, 0)->set_enabled(false);
  at(gm.bulb, 1)->set_enabled(true);
  OnExitEvent.invoke();
}

void PlayerEvents::describe(platform::ClassBuilder<PlayerEvents>& c) {
  c.summary("An information zone: walking in types the level's information line and lights the bulb");
  c.field("OnEnterEvent", &PlayerEvents::OnEnterEvent).field("OnExitEvent", &PlayerEvents::OnExitEvent);
}

}  // namespace game
