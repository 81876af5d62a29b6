#include "player/PlayerDamage.h"

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "platform/rigidbody.h"
#include "platform/services.h"
#include "player/cameraMove.h"

namespace game {

platform::Ref<PlayerDamage> PlayerDamage::instance;

void PlayerDamage::on_start() {
  instance = this;
  GameManager& gm = GameManager::instance.need();
  player = gm.player;
  hitSound = get_component<platform::AudioSource>();
  ragDoll = gm.playerRagdoll;
}

void PlayerDamage::playerDie() {
  UIManager& ui = UIManager::instance.need();
  ui.beforeblood->set_active(true);
  hitSound->play();
  player->need_component<platform::Rigidbody>().isKinematic = true;
  Die = true;
  const int variant = platform::random().range(1, 4);  // 1, 2 or 3: child 0 is never shown
  ui.damageImages->set_active(true);
  ui.damageImages->child(variant).set_active(true);
  // On the manager, not here: this component may sit on the enemy, which is
  // switched off after its defeat, and a death after a win must still end in
  // the game-over panel. The routine uses nothing of this component after its
  // first step.
  GameManager::instance.need().start_routine("playerDead", playerDead());
}

platform::Routine PlayerDamage::playerDead() {
  GameManager& gm = GameManager::instance.need();
  // Guards only the swap: once it is done, a later death finds the flag false and goes straight to
  // the button and the game-over below.
  if (ragDollActive) {
    ragDoll->set_active(true);
    cameraMove& deathCamera = gm.deadCamera->game_object().need_component<cameraMove>();
    deathCamera.set_enabled(true);
    deathCamera.currentview = &game_object();
    const platform::Transform& body = player->transform();
    ragDoll->transform().set_position(body.position());
    ragDoll->transform().set_rotation(body.rotation());
    ragDollActive = false;
    player->set_active(false);
  }
  UIManager::instance->sprayBtn->set_active(false);
  gm.gameLose();
  // Nothing follows the wait; a co_await in the body is what makes this function a coroutine that
  // can return a Routine.
  co_await platform::next_frame();
}

void PlayerDamage::describe(platform::ClassBuilder<PlayerDamage>& c) {
  c.summary("The player's death by the enemy or the third projectile: ragdoll, death camera, level failed");
  c.static_field("instance", &PlayerDamage::instance)
      .field("ragDollActive", &PlayerDamage::ragDollActive)
      .field("ragDoll", &PlayerDamage::ragDoll)
      .field("player", &PlayerDamage::player)
      .field("Die", &PlayerDamage::Die)
      .field("hitSound", &PlayerDamage::hitSound)
      .field("attack", &PlayerDamage::attack)
      .field("anim", &PlayerDamage::anim)
      .operation("playerDie", &PlayerDamage::playerDie);
}

}  // namespace game
