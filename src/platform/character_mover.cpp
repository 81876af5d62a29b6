/*
 * Turns a character toward a desired velocity, moves it unless a navigation agent already does,
 * and passes its forward amount to the animator. move() does one frame of this, using
 * turn_toward() for a rotation limited by the turn speed. on_start() decides whether the animator
 * parameter can be written, and move() relies on that stored answer.
 */
#include "platform/character_mover.h"

#include <algorithm>
#include <cmath>

#include "platform/animator.h"
#include "platform/navigation_agent.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

Quat turn_toward(Quat rotation, Vec3 direction, float max_degrees) {
  const Vec3 flat{direction.x, 0.0f, direction.z};
  // The negated comparison also rejects a NaN limit, which `max_degrees <= 0` would let through.
  if (glm::dot(flat, flat) <= 1e-12f || !(max_degrees > 0.0f)) return rotation;
  const Vec3 f = rotate(rotation, axis::forward);
  if (f.x * f.x + f.z * f.z <= 1e-12f) return rotation;  // facing straight up or down: no yaw to turn
  const float current = glm::degrees(std::atan2(f.x, f.z));
  const float wanted = glm::degrees(std::atan2(flat.x, flat.z));
  // Without the wrap, a turn from 170 to -170 degrees would be -340; the remainder makes it 20, so
  // the character crosses the 180 line the short way.
  float delta = std::remainder(wanted - current, 360.0f);  // shortest way round, in [-180, 180]
  delta = std::clamp(delta, -max_degrees, max_degrees);
  // Multiplying on the left turns about the world's up axis, so any tilt in the rotation is kept.
  return glm::normalize(angle_axis(delta, axis::up) * rotation);
}

void CharacterMover::on_start() {
  // Checked once, so that an animator without the parameter costs one log
  // line, not one per frame.
  animator_checked_ = true;
  write_forward_ = false;
  if (forwardParameter.empty()) return;
  const Animator* anim = get_component<Animator>();
  if (anim == nullptr) return;
  const AnimatorParameter* p = anim->find(forwardParameter);
  if (p == nullptr || p->kind != AnimatorParameter::Kind::number) {
    log("CharacterMover on '" + game_object().path() + "': the animator has no float '" + forwardParameter +
        "'; the forward amount is not written");
    return;
  }
  write_forward_ = true;
}

void CharacterMover::move(Vec3 velocity, bool crouch, bool jump) {
  // A caller may move the character before its own start step; without this check the forward
  // amount would not be written until then.
  if (!animator_checked_) on_start();
  crouching = crouch;
  jumping = jump;
  if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z)) {
    log("CharacterMover on '" + game_object().path() + "': velocity is not a number; the move is ignored");
    // Carrying on with zero instead of returning still resets the forward amount, so the walk
    // animation does not stay at its last value.
    velocity = Vec3{0, 0, 0};
  }
  const float dt = clock().delta_time();
  Transform& t = transform();
  const Vec3 flat{velocity.x, 0.0f, velocity.z};
  const float length = glm::length(flat);

  // The amount of the motion that lies ahead, in units of runSpeed and at
  // most 1: it blends the walk into the run.
  const float scale = runSpeed > 0.0f ? 1.0f / runSpeed : 1.0f;
  Vec3 amount = flat * scale;
  // Only longer amounts are shortened; slower motion keeps its fraction. With runSpeed 4, a speed
  // of 2 straight ahead gives 0.5.
  if (glm::length(amount) > 1.0f) amount = glm::normalize(amount);
  const Quat rotation = t.rotation();
  float ahead = glm::dot(amount, rotate(rotation, axis::forward));

  if (length > 1e-6f && dt > 0.0f) {
    // At the default speeds an amount of 0.5 ahead turns at 270 degrees/s. Backward motion is
    // clamped to 0 here and turns at the stationary rate, while forwardAmount keeps its negative
    // sign.
    const float rate = lerp(stationaryTurnSpeed, movingTurnSpeed, std::max(ahead, 0.0f));
    t.set_rotation(turn_toward(rotation, flat, rate * dt));
    const NavigationAgent* agent = get_component<NavigationAgent>();
    const bool carried = agent != nullptr && agent->runs() && agent->updatePosition;
    if (!carried) t.set_position(t.position() + flat * (moveSpeedMultiplier * dt));
  }
  if (length <= 1e-6f) ahead = 0.0f;
  forwardAmount = ahead;
  if (write_forward_) {
    if (Animator* anim = get_component<Animator>()) anim->set_float(forwardParameter, forwardAmount);
  }
}

void CharacterMover::describe(ClassBuilder<CharacterMover>& c) {
  c.summary("Turns a character toward its motion and animates its walk");
  c.field("movingTurnSpeed", &CharacterMover::movingTurnSpeed)
      .field("stationaryTurnSpeed", &CharacterMover::stationaryTurnSpeed)
      .field("moveSpeedMultiplier", &CharacterMover::moveSpeedMultiplier)
      .field("runSpeed", &CharacterMover::runSpeed)
      .field("forwardParameter", &CharacterMover::forwardParameter)
      .field("crouching", &CharacterMover::crouching)
      .field("jumping", &CharacterMover::jumping)
      .field("forwardAmount", &CharacterMover::forwardAmount);
}

}  // namespace platform
