// The context buttons' pick, throw and open: carrying keys, the hand-held
// object and props, opening doors and the treasure box.
#include "flow/GameManager.h"

#include "flow/UIManager.h"
#include "guidance/Look_At_Target.h"
#include "objects/Props.h"
#include "objects/keys.h"
#include "platform/first_person_controller.h"

namespace game {

using platform::at;

void GameManager::PickObject() {
  buttonsAnimator->set_bool("pick", false);
  if (currentLevel == 5) {
    CurrentProp->Pick();
    pickObject = true;
    return;
  }
  handShownByPick_ = !HandKey->active_self();
  HandKey->set_active(true);
  pickPosition = &Currentkey->game_object();
  Currentkey->game_object().set_active(false);
  carriedKey = Currentkey;
  UIManager& ui = UIManager::instance.need();
  ui.pickBtn->set_active(false);
  // A throw that took the spray button away with the can gives it back with the can.
  if (sprayHiddenByThrow_) {
    ui.sprayBtn->set_active(true);
    sprayHiddenByThrow_ = false;
  }
  switch (currentLevel) {
    case 1:
      setTarget->target = butcher;
      break;
    case 2:
      setTarget->target = &Levels->child(2).child(1);
      ui.throwBtn->set_active(false);
      break;
    case 4:
      setTarget->target = &Levels->child(4).child(1);
      break;
    default:
      break;
  }
}

void GameManager::throwPickUps() {
  UIManager& ui = UIManager::instance.need();
  if (currentLevel == 3) {
    at(HandObjects, 2)->need_component<platform::Animator>().set_bool("destroy", true);
    ui.throwBtn->set_active(false);
    platform::GameObject& content = Levels->child(3);
    content.child(0).set_active(true);
    content.child(1).set_active(true);
    return;
  }
  if (currentLevel == 5) {
    // Only a carried prop counts and drops: a prop merely looked at is current
    // too, and counting it would let one prop win the level.
    if (CurrentProp.is_none() || !pickObject) return;
    pickObject = false;
    ++propCount;
    CurrentProp->Drop();
    if (propCount == maxPropsCount) start_routine("levelCompleted", levelCompleted());
    return;
  }
  // What goes back is the pick-up carried since the pick, not whatever the
  // gaze made current since (a door leaf or box would be moved to the key's
  // place and the key would stay hidden for good). With nothing carried the
  // hands keep what they hold (the hammer of the last level).
  keys* returned = carriedKey.get();
  if (returned == nullptr) return;
  ui.throwBtn->set_active(false);
  if (ui.sprayBtn->active_self()) sprayHiddenByThrow_ = true;
  ui.sprayBtn->set_active(false);
  returned->game_object().set_active(true);
  // Hands that held their object before the pick (the hammer from the
  // handover) keep it.
  if (handShownByPick_) HandKey->set_active(false);
  carriedKey = nullptr;
  returned->transform().set_position(pickPosition->transform().position());
}

void GameManager::openDoor() {
  buttonsAnimator->set_bool("open", false);
  if (currentLevel == 8 && openTreasureBox) {
    if (!boxOpening) {
      boxOpening = true;
      start_routine("OpenBox", OpenBox());
    }
    return;
  }
  if (HandKey) Currentkey->OpenDoors();
}

platform::Routine GameManager::OpenBox() {
  mysteryBox->need_component<platform::Animator>().set_bool("openBox", true);
  UIManager& ui = UIManager::instance.need();
  ui.openBtn->set_active(false);
  ui.controls->set_active(false);
  // The look sets the view from its own targets on every step and would take
  // the turn back at once: it stays paused until the level is over, so the
  // player watches the box open.
  if (auto* controller = player->get_component<platform::FirstPersonController>()) controller->set_enabled(false);
  mainCamera->transform().look_at(mysteryBox->child(2).transform().position());
  co_await platform::wait_seconds(3.0);
  gameWinPanel();
}

void GameManager::describe_carrying(platform::ClassBuilder<GameManager>& c) {
  c.operation("PickObject", &GameManager::PickObject)
      .operation("throwPickUps", &GameManager::throwPickUps)
      .operation("openDoor", &GameManager::openDoor);
}

}  // namespace game
