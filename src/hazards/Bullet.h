#pragma once
// A projectile: each time it is switched on it sets off in a straight line at
// the player's head and is carried by its rigid body from then on. It passes
// through whatever it meets; a touch on the player counts a hit (the third
// one is the damage death) and flashes the blood overlay. Some seconds after
// its first touch it switches itself off, ready for its launcher to reuse.

#include "platform/registry.h"
#include "platform/rigidbody.h"

namespace game {

class Bullet : public platform::Component {
 public:
  float moveSpeed = 0.0f;                       // units per second
  platform::Ref<platform::GameObject> target;   // GameManager's head, taken at each aim
  platform::Ref<platform::Rigidbody> bulletRB;  // given the velocity at each aim
  platform::Vec3 moveDirection{0, 0, 0};        // the velocity given at the last aim

  static constexpr int lethal_hit = 3;          // the hit on the player that kills
  static constexpr float blood_seconds = 1.0f;  // the blood overlay after a hit on the player
  static constexpr float after_player = 5.0f;   // then this long until the projectile goes off
  static constexpr float after_other = 5.0f;    // off this long after touching anything else

  void on_enable() override;
  void on_start() override;
  void on_trigger_enter(platform::Collider& other) override;

  static void describe(platform::ClassBuilder<Bullet>& c);

 private:
  void aim();
  platform::Routine DisAbleObjects();
  platform::Routine DisAbleObjectsP();

  platform::RoutineHandle switch_off_;  // the switch-off after the flight's first touch of anything else
};

}  // namespace game
