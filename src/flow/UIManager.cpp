/*
 * Runs the in-level HUD, from the opening through the handover to play, and the ways to restart or
 * skip. Closing the objectives starts a delayed routine that switches the player, enemy and
 * buttons on and the opening's camera off. Restart and skip both load "GamePlay" again, and the
 * "CurrentLevel" preference carries the level across the load. The clock's time scale is shared
 * with the rest of the game, so each way back into play sets it to 1.
 */
#include "flow/UIManager.h"

#include "ads/AddsCalling.h"
#include "flow/GameManager.h"
#include "platform/services.h"

namespace game {

using platform::at;

// Filled by on_start, so code that reads it must run after that step.
platform::Ref<UIManager> UIManager::instance;

void UIManager::on_start() {
  instance = this;
  controls->set_active(false);
  const int level = platform::preferences().get_int("CurrentLevel");
  // The last level has no next level.
  if (level == 9) winPanel->child(0).child(0).set_active(false);
  platform::log("CurrentLevel is " + std::to_string(level));
}

// "CurrentLevel" stays as it is, so the same level starts over. Clock and mixer are reset first
// because they are not part of the scene being loaded.
void UIManager::Restart() {
  platform::clock().set_time_scale(1.0f);
  platform::mixer().set_master_volume(1.0f);
  start_routine("loadScene", loadScene("GamePlay"));
}

void UIManager::PopUp(platform::GameObject* obj) { platform::Ref<platform::GameObject>(obj)->set_active(true); }

void UIManager::PopDown(platform::GameObject* obj) { platform::Ref<platform::GameObject>(obj)->set_active(false); }

void UIManager::onCloseObjectives() {
  // Set before the routine starts, so handover_started() already answers true during the
  // one-second wait. Nothing in this class sets it back.
  handoverStarted_ = true;
  start_routine("CloseObjectives", CloseObjectives());
}

platform::Routine UIManager::CloseObjectives() {
  platform::clock().set_time_scale(1.0f);
  co_await platform::wait_seconds(1.0);
  // Fetched after the wait, so no reference to the manager is held while the routine is suspended.
  GameManager& gm = GameManager::instance.need();
  objectives->set_active(false);
  if (gm.currentLevel == 2) gm.mytimer->set_active(true);
  gm.butcher->set_active(true);
  pointer->set_active(true);
  pauseBtn->set_active(true);
  // Level 9 gets no skip button, since skipLevel would move on to level 10. This reads the
  // preference that skipLevel raises, while the other level checks here use the manager's own
  // currentLevel.
  skipBtn->set_active(platform::preferences().get_int("CurrentLevel") != 9);
  gm.player->set_active(true);
  pathCamera->game_object().set_active(false);
  controls->set_active(true);
  // The index is a position in HandObjects, not the level number: level 3 takes element 2, yet
  // level 9 takes element 9.
  if (gm.currentLevel == 3) at(gm.HandObjects, 2)->set_active(true);
  // Switching the enemy on and off again runs its own activation steps.
  if (gm.currentLevel == enemyOffLevel) gm.butcher->set_active(false);
  if (gm.currentLevel == 9) {
    at(gm.HandObjects, 9)->set_active(true);
    attackBtn->set_active(true);
    gm.buttonsAnimator->set_bool("attack", true);
  }
}

// The name is taken by value because the routine goes on after its caller has returned and needs
// its own copy past the wait.
platform::Routine UIManager::loadScene(std::string scene) {
  GameManager::instance->loading->set_active(true);
  co_await platform::wait_seconds(1.0);
  platform::scenes().load(scene);
}

platform::Routine UIManager::wait() {
  co_await platform::wait_seconds(1.0);
  objectives->set_active(true);
}

platform::Routine UIManager::wait1() {
  co_await platform::wait_seconds(1.0);
  platform::clock().set_time_scale(0.0f);
}

// Does not touch the clock; dontSkip sets it to 1, so a freeze made while the panel is up ends
// when the player declines.
void UIManager::skipPanelOn() {
  skipBtn->set_active(false);
  skipLvlPanel->set_active(true);
}

void UIManager::skipLevel() {
  auto& prefs = platform::preferences();
  const int current = prefs.get_int("CurrentLevel");
  // The unlock moves only when the newest level is skipped: with both values at 3, both become 4.
  // With level 1 played and 3 unlocked, the unlock stays 3 and the current level becomes 2.
  if (current == prefs.get_int("UnlockedLevel")) prefs.set_int("UnlockedLevel", current + 1);
  platform::clock().set_time_scale(1.0f);
  // Must be stored before the load, as the new scene reads the level when it starts.
  prefs.set_int("CurrentLevel", current + 1);
  platform::scenes().load("GamePlay");
  AddsCalling::RewardedVideo();
}

void UIManager::dontSkip() {
  controls->set_active(true);
  skipLvlPanel->set_active(false);
  skipBtn->set_active(true);
  platform::clock().set_time_scale(1.0f);
}

void UIManager::describe(platform::ClassBuilder<UIManager>& c) {
  c.summary("The in-level HUD: its panels and buttons, the handover from the opening to play, restart and skip");
  c.static_field("instance", &UIManager::instance)
      .field("GameOverPanel", &UIManager::GameOverPanel)
      .field("winPanel", &UIManager::winPanel)
      .field("pausePanel", &UIManager::pausePanel)
      .field("objectives", &UIManager::objectives)
      .field("skip", &UIManager::skip)
      .field("ok", &UIManager::ok)
      .field("positionsPanel", &UIManager::positionsPanel)
      .field("playersPositionsPanel", &UIManager::playersPositionsPanel)
      .field("skipLvlPanel", &UIManager::skipLvlPanel)
      .field("skipBtn", &UIManager::skipBtn)
      .field("pointer", &UIManager::pointer)
      .field("pauseBtn", &UIManager::pauseBtn)
      .field("controls", &UIManager::controls)
      .field("pickBtn", &UIManager::pickBtn)
      .field("playerhands", &UIManager::playerhands)
      .field("openBtn", &UIManager::openBtn)
      .field("throwBtn", &UIManager::throwBtn)
      .field("sprayBtn", &UIManager::sprayBtn)
      .field("dropObject", &UIManager::dropObject)
      .field("radar", &UIManager::radar)
      .field("attackBtn", &UIManager::attackBtn)
      .field("damageImages", &UIManager::damageImages)
      .field("beforeblood", &UIManager::beforeblood)
      .field("pathCamera", &UIManager::pathCamera)
      .read_only("handoverStarted", &UIManager::handoverStarted_)
      .operation("Restart", &UIManager::Restart)
      .operation("PopUp", &UIManager::PopUp)
      .operation("PopDown", &UIManager::PopDown)
      .operation("onCloseObjectives", &UIManager::onCloseObjectives)
      .operation("skipPanelOn", &UIManager::skipPanelOn)
      .operation("skipLevel", &UIManager::skipLevel)
      .operation("dontSkip", &UIManager::dontSkip);
}

}  // namespace game
