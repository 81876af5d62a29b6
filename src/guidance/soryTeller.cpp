/*
 * Hands over from the story slides to the level: one button operation switches on the camera path
 * and the objectives, then switches off its own object.
 */
#include "guidance/soryTeller.h"

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "guidance/Objectives.h"

namespace game {

void soryTeller::continueBtn() {
  GameManager& gm = GameManager::instance.need();
  // The level number is the child index, so CameraPath needs one child per level, in level order.
  gm.CameraPath->child(gm.currentLevel).set_active(true);
  UIManager& ui = UIManager::instance.need();
  ui.objectives->set_active(true);
  // This component sits on the UIManager's object, so showing the panel does not enable it.
  ui.game_object().need_component<Objectives>().set_enabled(true);
  game_object().set_active(false);
}

void soryTeller::describe(platform::ClassBuilder<soryTeller>& c) {
  c.summary("The story slides shown before the opening of level 0");
  c.field("nextBtn", &soryTeller::nextBtn)
      .field("backBtn", &soryTeller::backBtn)
      .field("Continue", &soryTeller::Continue)
      .field("images", &soryTeller::images)
      .field("imageIndex", &soryTeller::imageIndex)
      .operation("continueBtn", &soryTeller::continueBtn);
}

}  // namespace game
