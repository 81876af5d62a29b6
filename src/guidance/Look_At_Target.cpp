/*
 * Turns the guide arrow toward its target on each frame. The start step picks the first goal from
 * the manager's level objects, and Set_Target replaces it later.
 */
#include "guidance/Look_At_Target.h"

#include "flow/GameManager.h"
#include "platform/services.h"

namespace game {

platform::Ref<Look_At_Target> Look_At_Target::instance;

void Look_At_Target::on_create() { instance = this; }

void Look_At_Target::on_start() {
  const int level = platform::preferences().get_int("CurrentLevel");
  GameManager& gm = GameManager::instance.need();
  // Level 4 gives child 4 of Levels and then that object's child 0. A target set before this step
  // is overwritten.
  target = &gm.Levels->child(level).child(0);
}

void Look_At_Target::on_frame() {
  // The position is read anew each frame, so a moving goal is followed.
  if (platform::GameObject* t = target.get()) transform().look_at(t->transform().position(), platform::axis::up);
}

void Look_At_Target::Set_Target(platform::GameObject* trans) { target = trans; }

void Look_At_Target::describe(platform::ClassBuilder<Look_At_Target>& c) {
  c.summary("The guide arrow: turns toward the player's current goal");
  c.static_field("instance", &Look_At_Target::instance)
      .field("target", &Look_At_Target::target)
      .field("levels", &Look_At_Target::levels)
      .field("look", &Look_At_Target::look)
      .operation("Set_Target", &Look_At_Target::Set_Target);
}

}  // namespace game
