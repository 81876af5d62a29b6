// Setting up the stored level and its opening; the ambient scares and the
// information line that run through it.
#include "flow/GameManager.h"

#include "enemy/EnemySightNew.h"
#include "flow/UIManager.h"
#include "guidance/Objectives.h"
#include "guidance/soryTeller.h"
#include "guidance/typewriter.h"
#include "platform/services.h"

namespace game {

using platform::at;

void GameManager::on_create() {
  environment->set_active(true);
  instance = this;
}

void GameManager::on_start() {
  const int level = platform::preferences().get_int("CurrentLevel");
  anim = butcher->get_component<platform::Animator>();
  CurrentProp = nullptr;
  hammer = at(HandObjects, 9)->get_component<platform::Animator>();
  Levels->child(level).set_active(true);
  if (level == 2) anim->set_bool("sleep", true);
  // Only the position: the enemy keeps the rotation the scene gave it.
  auto& spawns = butcher->need_component<EnemySightNew>().butcherSpawnPoints;
  butcher->transform().set_position(at(spawns, level)->child(0).transform().position());
  HandKey = at(HandObjects, level);
  invoke_repeating("soundsPlay", 10.0f, 30.0f);
  currentLevel = level;
  platform::mixer().set_master_volume(1.0f);
  const platform::Transform& spawn = playerspawnpoint->child(currentLevel).transform();
  player->transform().set_position(spawn.position());
  player->transform().set_rotation(spawn.rotation());
  if (!ObjectivesLoaded) {
    start_routine("startScene", startScene());
    ObjectivesLoaded = true;
  }
}

void GameManager::soundsPlay() {
  // Entry 0 is never chosen.
  const int index = platform::random().range(1, 6);
  horrorSoundsPlay->clip = at(horrorsounds, index);
  horrorSoundsPlay->play();
}

void GameManager::startGameTime() { platform::clock().set_time_scale(1.0f); }

void GameManager::loadInformation(const std::string& InfoSentence) {
  start_routine("loadLetter", loadLetter(InfoSentence));
}

platform::Routine GameManager::loadLetter(std::string_view sentence) { return type_line(infoText, sentence); }

platform::Routine GameManager::startScene() {
  // By the next frame every component has started: the HUD manager has
  // registered and hidden the controls.
  co_await platform::next_frame();
  if (currentLevel != 0) {
    UIManager& ui = UIManager::instance.need();
    ui.objectives->set_active(true);
    ui.game_object().need_component<Objectives>().set_enabled(true);
    CameraPath->child(currentLevel).set_active(true);
  } else {
    story->game_object().set_active(true);
  }
}

platform::Routine GameManager::wait() {
  co_await platform::wait_seconds(1.0);
  platform::clock().set_time_scale(0.0f);
}

void GameManager::describe_setup(platform::ClassBuilder<GameManager>& c) {
  c.operation("soundsPlay", &GameManager::soundsPlay)
      .operation("startGameTime", &GameManager::startGameTime)
      .operation("loadInformation", &GameManager::loadInformation);
}

}  // namespace game
