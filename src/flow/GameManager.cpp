#include "flow/GameManager.h"

#include "ads/AddsCalling.h"
#include "enemy/EnemySightNew.h"
#include "flow/LevelChanger.h"
#include "flow/UIManager.h"
#include "guidance/Look_At_Target.h"
#include "guidance/Objectives.h"
#include "guidance/soryTeller.h"
#include "guidance/typewriter.h"
#include "objects/Door.h"
#include "objects/Props.h"
#include "objects/keys.h"
#include "platform/first_person_controller.h"
#include "platform/navigation_agent.h"
#include "platform/services.h"

namespace game {

using platform::at;

platform::Ref<GameManager> GameManager::instance;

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

void GameManager::loadInformation(std::string InfoSentence) {
  start_routine("loadLetter", loadLetter(std::move(InfoSentence)));
}

platform::Routine GameManager::loadLetter(std::string sentence) { return type_line(infoText, std::move(sentence)); }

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

// Outcomes -------------------------------------------------------------------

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

// Pause and leaving ---------------------------------------------------------------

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

// Carrying, throwing and opening -------------------------------------------------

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

void GameManager::describe(platform::ClassBuilder<GameManager>& c) {
  c.static_field("instance", &GameManager::instance)
      .field("Levels", &GameManager::Levels)
      .field("count", &GameManager::count)
      .field("maxCount", &GameManager::maxCount)
      .field("player", &GameManager::player)
      .field("butcher", &GameManager::butcher)
      .field("mainCamera", &GameManager::mainCamera)
      .field("wave", &GameManager::wave)
      .field("cameraPath", &GameManager::cameraPath)
      .field("UIManag", &GameManager::UIManag)
      .field("population", &GameManager::population)
      .field("playerspawnpoint", &GameManager::playerspawnpoint)
      .field("pauseBtn", &GameManager::pauseBtn)
      .field("playerRagdoll", &GameManager::playerRagdoll)
      .field("dummyplayer", &GameManager::dummyplayer)
      .field("playerSpawnPoints", &GameManager::playerSpawnPoints)
      .field("AICompanion", &GameManager::AICompanion)
      .field("pickPosition", &GameManager::pickPosition)
      .field("Currentkey", &GameManager::Currentkey)
      .field("Currentdoor", &GameManager::Currentdoor)
      .field("HandObjects", &GameManager::HandObjects)
      .field("HandKey", &GameManager::HandKey)
      .field("setTarget", &GameManager::setTarget)
      .field("ObjectivesLoaded", &GameManager::ObjectivesLoaded)
      .field("megahurdles", &GameManager::megahurdles)
      .field("story", &GameManager::story)
      .field("currentLevel", &GameManager::currentLevel)
      .field("jailDOOR", &GameManager::jailDOOR)
      .field("AICompanionSpawnPoints", &GameManager::AICompanionSpawnPoints)
      .field("arrow", &GameManager::arrow)
      .field("deadCamera", &GameManager::deadCamera)
      .field("horrorsounds", &GameManager::horrorsounds)
      .field("horrorSoundsPlay", &GameManager::horrorSoundsPlay)
      .field("hasHeld", &GameManager::hasHeld)
      .field("enemyDie", &GameManager::enemyDie)
      .field("mytimer", &GameManager::mytimer)
      .field("head", &GameManager::head)
      .field("collisionCount", &GameManager::collisionCount)
      .field("kitchenProps", &GameManager::kitchenProps)
      .field("pointParticle", &GameManager::pointParticle)
      .field("CurrentProp", &GameManager::CurrentProp)
      .field("propCount", &GameManager::propCount)
      .field("maxPropsCount", &GameManager::maxPropsCount)
      .field("buttonsAnimator", &GameManager::buttonsAnimator)
      .field("CameraPath", &GameManager::CameraPath)
      .field("enemyCount", &GameManager::enemyCount)
      .field("maxEnemyCount", &GameManager::maxEnemyCount)
      .field("AIDolls", &GameManager::AIDolls)
      .field("mysteryBox", &GameManager::mysteryBox)
      .field("hammer", &GameManager::hammer)
      .field("hideParticles", &GameManager::hideParticles)
      .field("loading", &GameManager::loading)
      .field("infoText", &GameManager::infoText)
      .field("bulb", &GameManager::bulb)
      .field("sentence", &GameManager::sentence)
      .field("anim", &GameManager::anim)
      .field("pickObject", &GameManager::pickObject)
      .field("environment", &GameManager::environment)
      .field("carriedKey", &GameManager::carriedKey)
      .field("openTreasureBox", &GameManager::openTreasureBox)
      .field("boxOpening", &GameManager::boxOpening)
      .operation("soundsPlay", &GameManager::soundsPlay)
      .operation("startGameTime", &GameManager::startGameTime)
      .operation("loadInformation", &GameManager::loadInformation)
      .operation("gameWinPanel", &GameManager::gameWinPanel)
      .operation("gameWin", &GameManager::gameWin)
      .operation("gameLose", &GameManager::gameLose)
      .operation("pauseGame", &GameManager::pauseGame)
      .operation("resumeGame", &GameManager::resumeGame)
      .operation("nextLevel", &GameManager::nextLevel)
      .operation("MainMenu", &GameManager::MainMenu)
      .operation("skip", &GameManager::skip)
      .operation("doubleCash", &GameManager::doubleCash)
      .operation("PickObject", &GameManager::PickObject)
      .operation("throwPickUps", &GameManager::throwPickUps)
      .operation("openDoor", &GameManager::openDoor);
  describe_defeat(c);
}

// --- spray, hammer and defeat ----------------------------------------------------------

void GameManager::throwSpray() {
  platform::GameObject& can = *at(HandObjects, 1);
  can.child(2).set_active(true);
  can.need_component<platform::Animator>().set_bool("spray", true);
  buttonsAnimator->set_bool("spray", false);
}

void GameManager::stopSpray() {
  platform::GameObject& can = *at(HandObjects, 1);
  can.child(2).set_active(false);
  can.need_component<platform::Animator>().set_bool("spray", false);
  buttonsAnimator->set_bool("spray", true);
}

void GameManager::attack() {
  hammer->set_bool("hammerHit", true);
  buttonsAnimator->set_bool("attack", false);
}

void GameManager::stopAttack() {
  hammer->set_bool("hammerHit", false);
  buttonsAnimator->set_bool("attack", true);
}

void GameManager::EnemyDie(platform::GameObject* other) {
  static constexpr int particle_doll_levels[2] = {6, 7};
  if (other == nullptr) throw platform::MissingReference("EnemyDie: no object hit");
  defeat_hit(*other, anim, particle_doll_levels);
}

void GameManager::defeat_hit(platform::GameObject& hit, platform::Ref<platform::Animator>& A,
                             const int (&dollLevels)[2]) {
  if (hit.tag() != "Enemy") return;
  EnemySightNew& sight = hit.need_component<EnemySightNew>();
  if (sight.AIDeath) return;
  const bool doll = currentLevel == dollLevels[0] || currentLevel == dollLevels[1];
  if (doll) {
    // One doll at a time: past the last doll there is none to hit, and a hit
    // during a hide would hide the same doll twice (or skip one). Such a hit
    // is not taken, so the object it struck can still be hit later.
    if (enemyCount >= maxEnemyCount || dollHidePending_) return;
    platform::log(std::to_string(enemyCount));
    A = AIDolls->child(enemyCount).get_component<platform::Animator>();
  } else {
    // The dying enemy stops where it stands.
    platform::NavigationAgent& agent = butcher->need_component<platform::NavigationAgent>();
    agent.set_destination(butcher->transform().position());
    agent.velocity = platform::Vec3(0, 0, 0);
    agent.isStopped = true;
    butcher->need_component<EnemySightNew>().set_enabled(false);
    enemyDie = true;
  }
  A->set_trigger("Die");
  for (int layer = 0; layer < 3; ++layer) A->set_layer_weight(layer, 0.0f);
  if (doll) {
    const bool last = enemyCount == maxEnemyCount - 1;
    start_routine("hideDoll", hideDoll(A));
    if (last) start_routine("enemyDeath", enemyDeath());
  } else {
    start_routine("enemyDeath", enemyDeath());
  }
  sight.AIDeath = true;
}

platform::Routine GameManager::hideDoll(platform::Ref<platform::Animator> dying) {
  dollHidePending_ = true;
  dying->set_trigger("Die");
  for (int layer = 0; layer < 3; ++layer) dying->set_layer_weight(layer, 0.0f);
  co_await platform::wait_seconds(1.0);
  platform::GameObject& doll = AIDolls->child(enemyCount);
  doll.set_active(false);
  hideParticles->transform().set_position(doll.transform().position());
  hideParticles->set_active(true);
  co_await platform::wait_seconds(1.0);
  hideParticles->set_active(false);
  ++enemyCount;
  dollHidePending_ = false;
  if (enemyCount < maxEnemyCount) AIDolls->child(enemyCount).set_active(true);
}

platform::Routine GameManager::enemyDeath() {
  co_await platform::wait_seconds(3.0);
  gameWinPanel();
}

void GameManager::describe_defeat(platform::ClassBuilder<GameManager>& c) {
  c.operation("throwSpray", &GameManager::throwSpray)
      .operation("stopSpray", &GameManager::stopSpray)
      .operation("attack", &GameManager::attack)
      .operation("stopAttack", &GameManager::stopAttack)
      .operation("EnemyDie", &GameManager::EnemyDie);
}

}  // namespace game
