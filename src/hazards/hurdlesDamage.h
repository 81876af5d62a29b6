#pragma once
// The death by a hazard: its own sound, overlay, ragdoll swap, fade and
// game-over panel, without the level-failed sequence of the damage death.

#include "platform/audio_source.h"
#include "platform/registry.h"

namespace game {

class hurdlesDamage : public platform::Component {
 public:
  bool ragDollActive = true;                          // this hazard has not placed the ragdoll yet
  platform::Ref<platform::GameObject> ragDoll;        // inert: the death uses GameManager's ragdoll
  platform::Ref<platform::AudioSource> hurdlesSound;  // the source on the hazard's object, taken at start

  void on_start() override;
  void on_trigger_enter(platform::Collider& other) override;

  static void describe(platform::ClassBuilder<hurdlesDamage>& c);

 private:
  platform::Routine playerDeadHurdles(platform::Collider& col);
};

}  // namespace game
