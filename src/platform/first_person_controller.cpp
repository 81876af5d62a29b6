/*
 * Turns axis and button input into velocity on a rigid body and leaves the view to a look
 * component reached through its registered operations. Frames and physics steps share state:
 * frames latch a press in jump_ and run the look, physics steps consume the latch, refresh
 * grounded_ and set the horizontal velocity. Frames read grounded_ from the latest physics step to
 * decide whether the velocity follows the view.
 */
#include "platform/first_person_controller.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/colliders.h"
#include "platform/errors.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/rigidbody.h"
#include "platform/services.h"
#include "platform/widgets.h"

namespace platform {

namespace {

// Yaw of a rotation about world up, degrees.
float yaw_of(Quat rotation) {
  // A heading along +z gives 0 and along +x gives 90. The result wraps at 180, so a difference of
  // two yaws is only good as a rotation angle.
  const Vec3 f = rotate(rotation, axis::forward);
  return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace

GameObject& FirstPersonController::camera_object() {
  if (GameObject* c = cam.get()) return *c;
  // Searches direct children only, and keeps the find in cam for later calls.
  for (std::size_t i = 0; i < game_object().child_count(); ++i) {
    GameObject& child = game_object().child(static_cast<std::ptrdiff_t>(i));
    if (child.get_component<Camera>() != nullptr) {
      cam = &child;
      return child;
    }
  }
  throw MissingReference("FirstPersonController on '" + game_object().path() + "' has no camera");
}

void FirstPersonController::on_start() {
  // The look component is resolved once, its operations by name once: the
  // per-frame call is then a plain call.
  for (const auto& c : game_object().components()) {
    if (c->alive() && c->class_name() == lookClass) {
      look_ = c.get();
      break;
    }
  }
  if (!look_) throw MissingReference("no " + lookClass + " on '" + game_object().path() + "' to look with");
  init_ = look_->class_info() != nullptr ? look_->class_info()->operation("Init") : nullptr;
  look_rotation_ = look_->class_info() != nullptr ? look_->class_info()->operation("LookRotation") : nullptr;
  call_look(init_, "Init");
}

void FirstPersonController::call_look(const OperationInfo* op, const char* name) {
  Component& look = look_.need();
  // This throw leaves on_frame before the velocity is turned, whereas a failure inside the
  // operation is logged by guarded and the frame step goes on.
  if (op == nullptr || op->arg != ArgKind::object) {
    throw MissingReference(lookClass + " has no operation " + name + " taking the camera object");
  }
  const Arg camera = Ref<GameObject>(&camera_object());
  guarded(&look, name, [&] { op->call(look, camera); });
}

void FirstPersonController::on_frame() {
  const bool held = input().button("Jump");
  // Only the change from up to held counts, so holding the button gives one jump. The press stays
  // latched because several frames may pass before a physics step.
  if (held && !jump_held_) jump_ = true;
  jump_held_ = held;
  // Without a look component (logged once at start) it still walks.
  if (clock().time_scale() == 0.0f || !look_) return;
  const float yaw_before = yaw_of(transform().rotation());
  call_look(look_rotation_, "LookRotation");
  if (!(grounded_ || airControl)) return;
  Rigidbody* body = get_component<Rigidbody>();
  if (body == nullptr || body->isKinematic) return;
  // Going from 175 to -175 gives -350, which rotates the velocity just as +10 would, so the wrap
  // needs no correction.
  const float turn = yaw_of(transform().rotation()) - yaw_before;
  if (turn != 0.0f) body->velocity = rotate(angle_axis(turn, axis::up), body->velocity);
}

void FirstPersonController::probe_ground(Rigidbody& body) {
  const CapsuleCollider* capsule = get_component<CapsuleCollider>();
  const float radius = capsule != nullptr ? capsule->radius : 0.5f;
  const float height = capsule != nullptr ? std::max(capsule->height, 2 * radius) : 2.0f;
  const Vec3 center =
      transform().position() + rotate(transform().rotation(), capsule != nullptr ? capsule->center : Vec3(0, 0, 0));
  // A slightly thinner sphere from the capsule's centre down to just below
  // its bottom cap: ground is anything solid it meets on the way.
  const float probe = radius * 0.9f;
  // With radius 0.5, height 2 and distance 0.1 the probe is 0.45 and the reach 1 - 0.45 + 0.1 =
  // 0.65, so the sphere's lowest point ends 1.1 below the centre, 0.1 under the capsule.
  const float reach = height * 0.5f - probe + std::max(0.0f, groundCheckDistance);
  grounded_ = physics().sphere_cast(center, probe, -axis::up, reach, nullptr, LayerMask::default_raycast(), &body,
                                    TriggerHits::ignore);
}

void FirstPersonController::on_physics_step() {
  Rigidbody& body = game_object().need_component<Rigidbody>();
  probe_ground(body);
  const bool jump = jump_;
  // Cleared before the early returns, so a press made in the air is dropped instead of firing on
  // landing.
  jump_ = false;
  if (body.isKinematic) return;
  if (!(grounded_ || airControl)) return;
  Vec2 move(input().axis("Horizontal"), input().axis("Vertical"));
  if (!std::isfinite(move.x)) move.x = 0;
  if (!std::isfinite(move.y)) move.y = 0;
  // Diagonal input (1, 1) would otherwise walk 1.41 times as fast; shorter vectors keep their
  // length for slow walking.
  if (glm::length(move) > 1.0f) move = glm::normalize(move);
  // Walking is along the body's heading, level with the ground.
  const Vec3 forward = glm::normalize(Vec3(transform().forward().x, 0, transform().forward().z) + Vec3(0, 0, 1e-9f));
  const Vec3 right(forward.z, 0, -forward.x);
  const float along = move.y * (move.y >= 0 ? forwardSpeed : backwardSpeed);
  const Vec3 walk = forward * along + right * (move.x * strafeSpeed);
  body.velocity.x = walk.x;
  body.velocity.z = walk.z;
  // With airControl an airborne step gets this far, so the ground is tested again. Clearing
  // grounded_ makes frames before the next probe count as airborne.
  if (jump && grounded_) {
    body.velocity.y = jumpSpeed;
    grounded_ = false;
  }
}

void FirstPersonController::on_disable() {
  // A press still waiting would otherwise jump when the controller is enabled again.
  jump_ = false;
  // Walking stops with the controller; a fall goes on.
  if (Rigidbody* body = get_component<Rigidbody>(); body != nullptr && !body->isKinematic) {
    body->velocity.x = 0;
    body->velocity.z = 0;
  }
}

void FirstPersonController::describe(ClassBuilder<FirstPersonController>& c) {
  c.summary("The first-person player body: walks by the virtual axes, jumps, looks through its look component");
  c.field("cam", &FirstPersonController::cam)
      .field("lookClass", &FirstPersonController::lookClass)
      .field("forwardSpeed", &FirstPersonController::forwardSpeed)
      .field("backwardSpeed", &FirstPersonController::backwardSpeed)
      .field("strafeSpeed", &FirstPersonController::strafeSpeed)
      .field("jumpSpeed", &FirstPersonController::jumpSpeed)
      .field("groundCheckDistance", &FirstPersonController::groundCheckDistance)
      .field("airControl", &FirstPersonController::airControl);
}

}  // namespace platform
