#pragma once
// Walks a character by a desired velocity, as an agent's steering or a
// script gives it each frame: turns the object toward its direction of
// motion and writes the animator's forward amount, so that the walk and run
// blend follow the motion.
//
// When a NavigationAgent on the same object moves it (`updatePosition` on),
// the mover only turns and animates: the agent already carries the object
// along its path, and moving it here too would double the motion.

#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace platform {

template <class T>
class ClassBuilder;

class CharacterMover : public Component {
 public:
  float movingTurnSpeed = 360.0f;      // degrees/s when the motion is straight ahead at full amount [Limit: >= 0]
  float stationaryTurnSpeed = 180.0f;  // degrees/s when turning on the spot [Limit: >= 0]
  float moveSpeedMultiplier = 1.0f;    // scales the motion applied to the object (not the animation)
  float runSpeed = 1.0f;               // units/s at which the forward amount reaches 1 [Limit: > 0]
  std::string forwardParameter = "Forward";  // the animator float written; "" writes none
  // The last call's flags. Crouching and jumping need the physics body and
  // the animator's states; the mover accepts them and the animator reads them.
  bool crouching = false;
  bool jumping = false;
  float forwardAmount = 0.0f;  // the last amount written, 0..1 forward, negative backward

  /// One frame of motion: `velocity` in world units/s (its vertical part is
  /// ignored), with the crouch and jump requests.
  void move(Vec3 velocity, bool crouch, bool jump);

  void on_start() override;
  static void describe(ClassBuilder<CharacterMover>& c);

 private:
  bool animator_checked_ = false;
  bool write_forward_ = false;
};

/// Turns `rotation` about world up toward the horizontal direction
/// `direction` by at most `max_degrees`. A direction without horizontal
/// length leaves it unchanged.
Quat turn_toward(Quat rotation, Vec3 direction, float max_degrees);

}  // namespace platform
