#pragma once
// A rigid body: the simulated part of a scene object. It owns the colliders of
// its object and of those descendants that carry no body of their own (the
// nearest body up the parent chain wins), so that a hit on any of them names
// the body's object.
//
// The game writes the fields whenever it likes; the physics facility reads
// them before each physics step (a changed velocity, kinematic flag or mass is
// applied then) and writes the simulated velocity and the pose back after it.

#include "platform/component.h"
#include "platform/math.h"

namespace platform {

template <class T>
class ClassBuilder;

enum class ForceMode {
  force,            // mass × units/s², spread over the next physics step
  impulse,          // mass × units/s, applied to the velocity at once
  velocity_change,  // units/s, applied to the velocity at once, whatever the mass
};

class Rigidbody : public Component {
 public:
  float mass = 1.0f;            // [Limit: > 0]
  float drag = 0.0f;            // linear damping, fraction of velocity lost per second [Limit: 0..1]
  bool useGravity = true;       // gravity pulls it (unless kinematic)
  bool isKinematic = false;     // physics does not move it: it follows its transform
  bool freezeRotation = false;  // the simulation never turns it (a walking character)
  Vec3 velocity{0, 0, 0};       // units/s, world space; the simulation writes it back after each step

  /// Adds to the body's motion (see ForceMode). Does nothing to a kinematic body.
  void add_force(Vec3 amount, ForceMode mode = ForceMode::force);

  static void describe(ClassBuilder<Rigidbody>& c);

  // Engine side ---------------------------------------------------------------
  /// The forces added since the last physics step; clears them.
  Vec3 take_pending_force() {
    const Vec3 f = pending_force_;
    pending_force_ = Vec3(0, 0, 0);
    return f;
  }

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  Vec3 pending_force_{0, 0, 0};
};

}  // namespace platform
