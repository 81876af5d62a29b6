/*
 * Applies pushes to a rigid body, at once or through a sum kept for the next physics step, and
 * registers the body with the physics facility while it is enabled.
 */
#include "platform/rigidbody.h"

#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

void Rigidbody::add_force(Vec3 amount, ForceMode mode) {
  if (isKinematic) return;
  switch (mode) {
    case ForceMode::force:
      // Calls add up here until take_pending_force() empties the sum.
      pending_force_ += amount;
      break;
    case ForceMode::impulse:
      // With mass 2, an impulse of (0, 6, 0) adds 3 to velocity.y; at zero or negative mass the
      // velocity stays unchanged.
      if (mass > 0.0f) velocity += amount / mass;
      break;
    case ForceMode::velocity_change:
      velocity += amount;
      break;
  }
}

void Rigidbody::on_enable() {
  if (Physics* p = services().physics) p->add(*this);
}

void Rigidbody::on_disable() {
  if (Physics* p = services().physics) p->remove(*this);
}

void Rigidbody::describe(ClassBuilder<Rigidbody>& c) {
  c.summary("A rigid body: the simulated part of an object and its colliders");
  c.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("freezeRotation", &Rigidbody::freezeRotation)
      .field("velocity", &Rigidbody::velocity);
}

}  // namespace platform
