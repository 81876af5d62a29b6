#pragma once
// The damage death (the enemy's attack, the third projectile): blood and
// damage overlays, the hit sound, the player pinned and swapped for its
// ragdoll, the death camera turning toward this object, then the game-over
// sequence of the game manager.

#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/registry.h"

namespace game {

class PlayerDamage : public platform::Component {
 public:
  static platform::Ref<PlayerDamage> instance;  // the one that started last; the projectile's way in

  bool ragDollActive = true;                      // the ragdoll has not been placed yet
  platform::Ref<platform::GameObject> ragDoll;    // GameManager's playerRagdoll, taken at start
  platform::Ref<platform::GameObject> player;     // GameManager's player, taken at start
  bool Die = false;                               // set by playerDie; nothing reads it
  platform::Ref<platform::AudioSource> hitSound;  // the source on this object, taken at start
  bool attack = true;                             // inert
  platform::Ref<platform::Animator> anim;         // inert

  void on_start() override;
  /// The damage death. Unguarded: a second call runs a second game-over
  /// sequence. Its routine runs on the game manager, so it ends the level
  /// whether or not this component still runs.
  void playerDie();

  static void describe(platform::ClassBuilder<PlayerDamage>& c);

 private:
  platform::Routine playerDead();
};

}  // namespace game
