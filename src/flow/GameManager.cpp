// The record itself: the named instance and the fields scenes set. Each
// concern's operations are in the GameManager_*.cpp file beside it.
#include "flow/GameManager.h"

// The classes of the record's component references: their fields read them.
#include "guidance/Look_At_Target.h"
#include "guidance/soryTeller.h"
#include "objects/Door.h"
#include "objects/Props.h"
#include "objects/keys.h"

namespace game {

// None until on_create stores `this`. Users such as spray::on_start and hammerHit::on_start go
// through it without testing for none, so they rely on the manager having been created first.
platform::Ref<GameManager> GameManager::instance;

// Registers the public fields under strings equal to their member names, case included: cameraPath
// and CameraPath are separate entries, and startScene uses the second. The private carrying flags
// and the pending load handle are left out.
void GameManager::describe(platform::ClassBuilder<GameManager>& c) {
  c.summary("The record of the running level: its setup, outcomes, carrying and the defeat of the enemy and the dolls");
  // A registered value is not always the one in play: on_start replaces currentLevel, HandKey,
  // hammer, anim and CurrentProp. HandObjects needs entry 9 in every level, because the hammer is
  // taken from it. With maxEnemyCount 5, the doll hit at enemyCount 4 is the last and starts the
  // win, so AIDolls needs children 0 to 4.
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
      .field("boxOpening", &GameManager::boxOpening);
  // on_start schedules soundsPlay by string, first after 10 seconds and then every 30, so the name
  // registered here has to match.
  describe_setup(c);
  // gameWinPanel runs the full win, while gameWin alone just advances the unlock: with
  // UnlockedLevel 3, winning level 3 stores 4 and replaying level 2 stores nothing.
  describe_outcomes(c);
  // OpenBox stays unregistered: openDoor starts it in level 8 when openTreasureBox is set, and
  // boxOpening keeps it from starting twice.
  describe_carrying(c);
  // Also exposes dollHidePending_ read-only: it is true for the two seconds of hideDoll, while
  // defeat_hit takes no further doll hit.
  describe_defeat(c);
}

}  // namespace game
