/*
 * Shows the spray button and sets the button bar's "spray" flag, which throwSpray later clears and
 * stopSpray sets again.
 */
#include "enemy/spray.h"

#include "flow/GameManager.h"
#include "flow/UIManager.h"

namespace game {

void spray::on_start() {
  UIManager::instance->sprayBtn->set_active(true);
  GameManager::instance->buttonsAnimator->set_bool("spray", true);
}

void spray::describe(platform::ClassBuilder<spray>& c) {
  c.summary("The spray can in the hands: brings up the spray button");
}

}  // namespace game
