/*
 * Sends the cat on: the next waypoint is made active first, then the registered cat, not the
 * collider that came in, gets its position as destination.
 */
#include "cat/moveto.h"

#include "cat/CatMovement.h"
#include "platform/colliders.h"

namespace game {

void moveto::on_trigger_enter(platform::Collider& other) {
  if (!other.game_object().compare_tag("Cat")) return;
  platform::GameObject& next = target.need();
  next.set_active(true);
  CatMovement::instance->catAgent->set_destination(next.transform().position());
}

void moveto::describe(platform::ClassBuilder<moveto>& c) {
  c.summary("A waypoint of the cat: the cat walking in walks on to the next one");
  c.field("target", &moveto::target);
}

}  // namespace game
