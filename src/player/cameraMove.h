#pragma once
// The death camera: while switched on it keeps the player's controller off and
// turns, on every physics step, toward a point 8 units above its view target.
// It only turns; it never moves. Its camera is on while it is, so a client
// sees the death through it.

#include "platform/registry.h"

namespace game {

class cameraMove : public platform::Component {
 public:
  /// The camera faces this far above its view target, along world up.
  static constexpr float aimAboveTarget = 8.0f;

  float trasitionSpeed = 0.0f;                      // interpolation factor per second
  platform::Ref<platform::GameObject> currentview;  // the view target (its transform)

  void on_enable() override;
  void on_disable() override;
  void on_physics_step() override;
  static void describe(platform::ClassBuilder<cameraMove>& c);
};

}  // namespace game
