#include "player/playerControls.h"

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "objects/Door.h"
#include "objects/Props.h"
#include "objects/keys.h"
#include "platform/physics.h"
#include "platform/services.h"

namespace game {

namespace {

bool is_within(const platform::GameObject& object, const platform::GameObject* ancestor) {
  for (const platform::GameObject* o = &object; o != nullptr; o = o->parent()) {
    if (o == ancestor) return true;
  }
  return false;
}

}  // namespace

void playerControls::on_start() {
  doorOpened = false;
  btnActive = false;
  alreadyacive = false;
  level = platform::preferences().get_int("CurrentLevel");
}

void playerControls::on_frame() {
  platform::RaycastHit hit;
  const platform::Transform& view = transform();
  // A hit at the full length counts as open space: 15 units away is too far.
  if (!platform::physics().raycast(view.position(), view.forward(), gazeLength, &hit) || hit.object == nullptr ||
      hit.distance >= gazeLength) {
    lookAtNothing();
    return;
  }
  platform::GameObject& object = *hit.object;
  const std::string& tag = object.tag();
  // The first row of the decision whose condition holds, and nothing else.
  if (tag == "pickUps") {
    if (!btnActive) lookAtPickUp(object);
  } else if (tag == "LeftDoor" || tag == "RightDoor" || (tag == "BOX" && !btnActive)) {
    lookAtLeafOrBox(object);
  } else if (tag == "Door" || (tag == "JailDoor" && !btnActive)) {
    lookAtLockedDoor(object);
  } else if (tag == "Props" && !btnActive && !GameManager::instance->pickObject) {
    lookAtProp(object);
  }
}

void playerControls::lookAtNothing() {
  GameManager& gm = GameManager::instance.need();
  UIManager& ui = UIManager::instance.need();
  gm.infoText->text.clear();
  buttonsAnimator->set_bool("pick", false);
  buttonsAnimator->set_bool("open", false);
  buttonsAnimator->set_bool("throw", false);
  ui.pickBtn->set_active(false);
  ui.openBtn->set_active(false);
  gm.openTreasureBox = false;
  btnActive = false;
}

void playerControls::lookAtPickUp(platform::GameObject& hit) {
  UIManager& ui = UIManager::instance.need();
  ui.throwBtn->set_active(false);
  ui.pickBtn->set_active(true);
  buttonsAnimator->set_bool("pick", true);
  btnActive = true;
  activethrow = true;
  GameManager::instance->Currentkey = hit.get_component<keys>();
}

void playerControls::lookAtLeafOrBox(platform::GameObject& hit) {
  GameManager& gm = GameManager::instance.need();
  UIManager::instance->openBtn->set_active(true);
  buttonsAnimator->set_bool("open", true);
  btnActive = true;
  // In the treasure-box level only the treasure box itself sends the open
  // button to the box's opening; the ordinary boxes and door leaves on the
  // way open as they do everywhere else (the box's opening would otherwise
  // win the level from any of them).
  if (level == 8 && hit.compare_tag("BOX") && is_within(hit, gm.mysteryBox.get())) {
    gm.openTreasureBox = true;
    return;
  }
  gm.openTreasureBox = false;
  keys& own = hit.need_component<keys>();
  own.doorOpen = &hit;
  gm.Currentkey = &own;
}

void playerControls::lookAtLockedDoor(platform::GameObject& hit) {
  GameManager& gm = GameManager::instance.need();
  Door& door = hit.need_component<Door>();
  keys* key = door.Key.get();
  if (key == nullptr) return;
  // The door also opens for the key in the hands when the gaze has made
  // something else current since its pick (a door leaf on the way would
  // otherwise lock this door for good).
  const bool carried = key == gm.carriedKey.get() && gm.HandKey->active_self();
  if (key != gm.Currentkey.get() && !carried) return;
  gm.Currentkey = key;
  key->doorOpen = &hit;
  gm.Currentdoor = &door;
  if (gm.HandKey->active_self()) {
    UIManager::instance->openBtn->set_active(true);
    buttonsAnimator->set_bool("open", true);
    gm.openTreasureBox = false;
  }
}

void playerControls::lookAtProp(platform::GameObject& hit) {
  UIManager& ui = UIManager::instance.need();
  ui.throwBtn->set_active(false);
  ui.pickBtn->set_active(true);
  btnActive = true;
  activethrow = true;
  GameManager::instance->CurrentProp = hit.get_component<Props>();
}

void playerControls::describe(platform::ClassBuilder<playerControls>& c) {
  c.summary("The gaze: a ray along the view that raises the pick, open and throw buttons");
  c.field("btnActive", &playerControls::btnActive)
      .field("alreadyacive", &playerControls::alreadyacive)
      .field("doorOpened", &playerControls::doorOpened)
      .field("activethrow", &playerControls::activethrow)
      .field("buttonsAnimator", &playerControls::buttonsAnimator)
      .field("level", &playerControls::level);
}

}  // namespace game
