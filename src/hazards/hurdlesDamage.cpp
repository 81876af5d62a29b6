/*
 * Plays out the death by a hazard as one timed routine, started by a trigger entry. The sound,
 * overlay and ragdoll swap come at once, the fade after 1 second and the game-over panel 2 seconds
 * later. The routine runs on the hazard, so switching the player off does not cut it short.
 */
#include "hazards/hurdlesDamage.h"

#include "flow/GameManager.h"
#include "flow/LevelChanger.h"
#include "flow/UIManager.h"
#include "platform/colliders.h"
#include "platform/services.h"
#include "player/cameraMove.h"

namespace game {

void hurdlesDamage::on_start() { hurdlesSound = get_component<platform::AudioSource>(); }

void hurdlesDamage::on_trigger_enter(platform::Collider& other) {
  GameManager& gm = GameManager::instance.need();
  // Compared with the player's current tag, so another object carrying the same tag counts as
  // well.
  if (other.game_object().tag() != gm.player->tag()) return;
  start_routine("playerDeadHurdles", playerDeadHurdles(other));
}

platform::Routine hurdlesDamage::playerDeadHurdles(platform::Collider&) {
  GameManager& gm = GameManager::instance.need();
  UIManager& ui = UIManager::instance.need();
  hurdlesSound->play();
  // Aimed only: the death camera turns only if something else switched it on.
  gm.deadCamera->game_object().need_component<cameraMove>().currentview = &game_object();
  // The upper bound is exclusive: the overlay is child 1, 2 or 3, and child 0 is not drawn.
  const int variant = platform::random().range(1, 4);
  ui.damageImages->set_active(true);
  ui.damageImages->child(variant).set_active(true);
  gm.playerRagdoll->set_active(true);
  // The pose is copied on this hazard's first kill only; the flag is then cleared.
  if (ragDollActive) {
    platform::Transform& body = gm.player->transform();
    gm.playerRagdoll->transform().set_position(body.position());
    gm.playerRagdoll->transform().set_rotation(body.rotation());
    ragDollActive = false;
  }
  gm.player->set_active(false);
  co_await platform::wait_seconds(1.0);
  LevelChanger::instance->FadeToLevel();
  co_await platform::wait_seconds(2.0);
  UIManager::instance->GameOverPanel->set_active(true);
  co_await platform::next_frame();
}

void hurdlesDamage::describe(platform::ClassBuilder<hurdlesDamage>& c) {
  c.summary("A hazard's trigger volume: the player touching it dies the hazard death");
  c.field("ragDollActive", &hurdlesDamage::ragDollActive)
      .field("ragDoll", &hurdlesDamage::ragDoll)
      .field("hurdlesSound", &hurdlesDamage::hurdlesSound);
}

}  // namespace game
