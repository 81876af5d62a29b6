#pragma once
// A follower that keeps near the player. Every frame it faces the player and
// measures with a forward ray how far the first thing in view is: at and
// beyond `allowedDistance` it runs straight at the player, nearer it idles.
// The ray measures whatever it meets first, so a wall in between makes it
// idle however far the player is.

#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace game {

class AICompanion : public platform::Component {
 public:
  platform::Ref<platform::GameObject> ThePlayer;  // whom it faces and follows
  float targetDistance = 0.0f;                    // distance of the last ray hit
  float allowedDistance = 5.0f;                   // at and beyond this it runs
  float followSpeed = 0.0f;                       // units/s: 15 while running, 0 while idle
  platform::RaycastHit hit;                       // the last forward ray's hit (valid within its frame)

  void on_start() override;
  void on_frame() override;

  static void describe(platform::ClassBuilder<AICompanion>& c);

 private:
  platform::Ref<platform::Animator> anim_;  // on its own object ("run", "Idle")
};

}  // namespace game
