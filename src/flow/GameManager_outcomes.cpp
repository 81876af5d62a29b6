// How a level ends (won, lost), pauses, is skipped or left.
#include "flow/GameManager.h"

#include "ads/AddsCalling.h"
#include "flow/LevelChanger.h"
#include "flow/UIManager.h"
#include "platform/services.h"

namespace game {

void GameManager::gameWinPanel() { start_routine("levelCompleted", levelCompleted()); }

platform::Routine GameManager::levelCompleted() {
  arrow->set_active(false);
  gameWin();
  UIManager& ui = UIManager::instance.need();
  ui.winPanel->set_active(true);
  ui.controls->set_active(false);
  if (ui.sprayBtn->active_self()) ui.sprayBtn->set_active(false);
  co_await platform::next_frame();
  AddsCalling::LevelCompleted();
}

void GameManager::gameWin() {
  auto& prefs = platform::preferences();
  const int unlocked = prefs.get_int("UnlockedLevel");
  if (unlocked > 8) return;
  if (prefs.get_int("CurrentLevel") == unlocked) prefs.set_int("UnlockedLevel", unlocked + 1);
}

void GameManager::gameLose() { start_routine("gameover", gameover()); }

platform::Routine GameManager::gameover() {
  co_await platform::wait_seconds(1.0);
  LevelChanger::instance->FadeToLevel();
  co_await platform::wait_seconds(3.0);
  UIManager::instance->GameOverPanel->set_active(true);
  AddsCalling::Levelfailed();
}

void GameManager::pauseGame() {
  platform::mixer().set_master_volume(0.0f);
  UIManager::instance->pausePanel->set_active(true);
  AddsCalling::Pause();
}

void GameManager::resumeGame() {
  platform::clock().set_time_scale(1.0f);
  platform::mixer().set_master_volume(1.0f);
  UIManager& ui = UIManager::instance.need();
  ui.pausePanel->set_active(false);
  ui.controls->set_active(true);
}

void GameManager::nextLevel() {
  // A second tap while the load is under way would count the level twice:
  // a level skipped, and from level 8 a level number past the last.
  if (!nextLevelLoad_.finished()) return;
  platform::mixer().set_master_volume(1.0f);
  platform::clock().set_time_scale(1.0f);
  auto& prefs = platform::preferences();
  prefs.set_int("CurrentLevel", prefs.get_int("CurrentLevel") + 1);
  nextLevelLoad_ = start_routine("loadScene", loadScene("GamePlay"));
}

void GameManager::MainMenu() {
  platform::clock().set_time_scale(1.0f);
  platform::mixer().set_master_volume(1.0f);
  start_routine("loadScene", loadScene("MainMenu"));
}

platform::Routine GameManager::loadScene(std::string scene) {
  loading->set_active(true);
  co_await platform::wait_seconds(1.0);
  platform::scenes().load(scene);
}

void GameManager::skip() {
  // Skipping is the objectives panel's way into play. Anywhere else, stopping
  // every routine would cancel a pending win, loss or scene load.
  UIManager& ui = UIManager::instance.need();
  if (!ui.objectives->active_self() || ui.handover_started()) return;
  // Routines only (the opening's typing): the ambient sound schedule is an
  // invocation and goes on.
  stop_all_routines();
  ui.objectives->set_active(false);
  ui.onCloseObjectives();
}

void GameManager::doubleCash() {
  auto& prefs = platform::preferences();
  prefs.set_int("Cash", prefs.get_int("Cash") + 30);
}

void GameManager::describe_outcomes(platform::ClassBuilder<GameManager>& c) {
  c.operation("gameWinPanel", &GameManager::gameWinPanel)
      .operation("gameWin", &GameManager::gameWin)
      .operation("gameLose", &GameManager::gameLose)
      .operation("pauseGame", &GameManager::pauseGame)
      .operation("resumeGame", &GameManager::resumeGame)
      .operation("nextLevel", &GameManager::nextLevel)
      .operation("MainMenu", &GameManager::MainMenu)
      .operation("skip", &GameManager::skip)
      .operation("doubleCash", &GameManager::doubleCash);
}

}  // namespace game
