#include "objects/Props.h"

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "guidance/Look_At_Target.h"

namespace game {

void Props::Pick() {
  targetParticles->set_active(true);
  // The mark takes its place from the bin's prop, which need not be shown yet.
  targetParticles->transform().set_position(DropObject->transform().position());
  ShowObject->set_active(false);
  HandObject->set_active(true);
  UIManager::instance->pickBtn->set_active(false);
  GameManager::instance->setTarget->target = targetParticles;
}

void Props::Drop() {
  HandObject->set_active(false);
  DropObject->set_active(true);
  GameManager& gm = GameManager::instance.need();
  // With no current prop, walking into the drop mark no longer raises the throw button.
  gm.CurrentProp = nullptr;
  gm.arrow->set_active(false);
  UIManager::instance->throwBtn->set_active(false);
}

void Props::describe(platform::ClassBuilder<Props>& c) {
  c.summary("A collectable prop of the prop level: picked up, carried, thrown into the bin");
  c.field("ShowObject", &Props::ShowObject)
      .field("HandObject", &Props::HandObject)
      .field("DropObject", &Props::DropObject)
      .field("targetParticles", &Props::targetParticles)
      .operation("Pick", &Props::Pick)
      .operation("Drop", &Props::Drop);
}

}  // namespace game
