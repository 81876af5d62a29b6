/*
 * Shows the open button of the one UIManager on entry by either tag; nothing here reacts to
 * leaving, so the button stays up.
 */
#include "cat/moveto1.h"

#include "flow/UIManager.h"
#include "platform/colliders.h"

namespace game {

void moveto1::on_trigger_enter(platform::Collider& other) {
  const platform::GameObject& who = other.game_object();
  if (!who.compare_tag("Cat") && !who.compare_tag("Player")) return;
  UIManager::instance->openBtn->set_active(true);
}

void moveto1::describe(platform::ClassBuilder<moveto1>& c) {
  c.summary("An open spot: the cat or the player walking in raises the open button");
}

}  // namespace game
