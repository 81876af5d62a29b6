#include "objects/DropMarkerEffect.h"

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "platform/colliders.h"
#include "platform/particle_system.h"

namespace game {

void DropMarkerEffect::on_enable() { start_routine("CheckIfAlive", CheckIfAlive()); }

platform::Routine DropMarkerEffect::CheckIfAlive() {
  do {
    co_await platform::wait_seconds(0.5);
  } while (game_object().need_component<platform::ParticleSystem>().is_alive(true));
  if (OnlyDeactivate) {
    game_object().set_active(false);
  } else {
    platform::destroy(game_object());
  }
}

void DropMarkerEffect::on_trigger_enter(platform::Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  GameManager& gm = GameManager::instance.need();
  // Only with a prop in the hands: a prop merely looked at is current too,
  // and a throw then would drop a prop that was never carried.
  if (gm.CurrentProp && gm.pickObject) UIManager::instance->throwBtn->set_active(true);
}

void DropMarkerEffect::describe(platform::ClassBuilder<DropMarkerEffect>& c) {
  c.summary("The mark of the prop level's drop place: raises the throw button when walked into with a prop");
  c.field("OnlyDeactivate", &DropMarkerEffect::OnlyDeactivate);
}

}  // namespace game
