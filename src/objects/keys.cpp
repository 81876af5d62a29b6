/*
 * Opens the object a key is pointed at and runs the ending of level 0. OpenDoors picks an animator
 * parameter by the tag of the object in doorOpen, then lowers UIManager's open button. The run-off
 * has two halves: catRun starts the moveCat routine, which raises catCanRun, and on_frame moves
 * the cat while that flag is up. The routine wins the level after its wait without asking whether
 * the cat has arrived.
 */
#include "objects/keys.h"

#include "cat/CatMovement.h"
#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "platform/animator.h"
#include "platform/services.h"

namespace game {

namespace {
constexpr float kCatRunSpeed = 10.0f;  // units per second toward the goal
}

void keys::OpenDoors() {
  platform::GameObject* target = doorOpen.get();
  if (target == nullptr) return;  // nothing recorded: the open button stays up
  const std::string& tag = target->tag();
  if (tag == "LeftDoor") {
    target->need_component<platform::Animator>().set_bool("left", true);
  } else if (tag == "RightDoor") {
    target->need_component<platform::Animator>().set_bool("right", true);
  } else if (tag == "BOX") {
    // A box may have its Animator on a parent, so the search goes upward; the other tags need one
    // on the target itself.
    platform::Animator* box = target->get_component_in_parent<platform::Animator>();
    if (box == nullptr) throw platform::MissingReference("no Animator on '" + target->path() + "' or its parents");
    box->set_trigger("BoxOpen");
  } else if (tag == "Door") {
    target->need_component<platform::Animator>().set_bool("doorOpened", true);
    doorOpened = true;
  } else if (tag == "JailDoor") {
    target->need_component<platform::Animator>().set_bool("jailRoomDoor", true);
    doorOpened = true;
  }
  UIManager::instance->openBtn->set_active(false);
}

void keys::catRun() {
  if (platform::preferences().get_int("CurrentLevel") != 0) return;
  start_routine("moveCat", moveCat());
  CatMovement::instance->anim->set_bool("run", true);
}

// Empty by design: see the declaration.
void keys::catFood() {}

platform::Routine keys::moveCat() {
  GameManager::instance->arrow->set_active(false);
  // Raised before the wait, so that on_frame moves the cat during those 2 seconds, about 20 units
  // at 10 units per second.
  catCanRun = true;
  co_await platform::wait_seconds(2.0);
  GameManager::instance->gameWin();
  UIManager& ui = UIManager::instance.need();
  ui.winPanel->set_active(true);
  ui.controls->set_active(false);
}

void keys::on_frame() {
  if (!catCanRun) return;
  CatMovement& cat = CatMovement::instance.need();
  platform::Transform& t = cat.transform();
  const platform::Vec3 here = t.position();
  // The step follows the frame time: 10 units per second over a 0.02 s frame gives 0.2 units.
  const platform::Vec3 next =
      platform::move_towards(here, cat.target->transform().position(), kCatRunSpeed * platform::clock().delta_time());
  // Arrived, the cat is left alone: writing the same position every frame
  // would still make the engine re-place it (and its collider) each time.
  if (next != here) t.set_position(next);
}

void keys::describe(platform::ClassBuilder<keys>& c) {
  c.summary("A pick-up, door leaf or box: what it opens, the opening, and level 0's cat run-off");
  c.field("pickUp", &keys::pickUp)
      .field("doorOpen", &keys::doorOpen)
      .field("door", &keys::door)
      .field("doorOpened", &keys::doorOpened)
      .field("alive", &keys::aliveFlag)
      .field("pickupObject", &keys::pickupObject)
      .field("catCanRun", &keys::catCanRun)
      .operation("OpenDoors", &keys::OpenDoors)
      .operation("catRun", &keys::catRun)
      .operation("catFood", &keys::catFood);
}

}  // namespace game
