#include "player/MouseLook.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/services.h"

namespace game {

using platform::Quat;

namespace {

// A target carried this close to a half turn is held there before the clamp:
// the clamp divides by w, which is 0 at a half turn and changes sign past it,
// so a step over 180 degrees would land on the opposite limit.
constexpr float kHalfTurnGuard = 179.9f;

// Pitch, in degrees, that the clamp reads from q: twice the angle whose
// tangent is x / w.
float clamp_angle_of(Quat q) { return glm::degrees(2.0f * std::atan2(q.x, q.w)); }

// Transforms hold unit rotations; the clamped target keeps w = 1 and is only
// normalised on its way into a transform.
Quat unit(Quat q) { return glm::normalize(q); }

}  // namespace

void MouseLook::Init(platform::Transform& character, platform::Transform& camera) {
  m_CharacterTargetRot = character.local_rotation();
  m_CameraTargetRot = camera.local_rotation();
  // The menu's slider stores a factor (0.2 to 3, 1 in the middle) under
  // "Sensitivity"; the look honours it on top of the scene's sensitivities.
  // An absent, non-positive or non-finite value reads as 1.
  const float stored = platform::preferences().get_float("Sensitivity", 1.0f);
  sensitivityScale_ = (std::isfinite(stored) && stored > 0.0f) ? stored : 1.0f;
}

void MouseLook::LookRotation(platform::Transform& character, platform::Transform& camera) {
  const float yaw = LookAxis.x * XSensitivity * sensitivityScale_;
  float pitch = LookAxis.y * YSensitivity * sensitivityScale_;

  m_CharacterTargetRot = m_CharacterTargetRot * platform::angle_axis(yaw, platform::axis::up);
  if (clampVerticalRotation) {
    const float before = clamp_angle_of(m_CameraTargetRot);
    const float after = std::clamp(before - pitch, -kHalfTurnGuard, kHalfTurnGuard);
    pitch = before - after;
  }
  m_CameraTargetRot = m_CameraTargetRot * platform::angle_axis(-pitch, platform::axis::right);
  if (clampVerticalRotation) m_CameraTargetRot = ClampRotationAroundXAxis(m_CameraTargetRot);

  if (smooth) {
    const float t = smoothTime * platform::clock().delta_time();
    character.set_local_rotation(
        unit(platform::slerp(unit(character.local_rotation()), unit(m_CharacterTargetRot), t)));
    camera.set_local_rotation(unit(platform::slerp(unit(camera.local_rotation()), unit(m_CameraTargetRot), t)));
  } else {
    character.set_local_rotation(unit(m_CharacterTargetRot));
    camera.set_local_rotation(unit(m_CameraTargetRot));
  }
  UpdateCursorLock();
}

void MouseLook::Init(platform::GameObject* camera) {
  Init(transform(), platform::Ref<platform::GameObject>(camera)->transform());
}

void MouseLook::LookRotation(platform::GameObject* camera) {
  LookRotation(transform(), platform::Ref<platform::GameObject>(camera)->transform());
}

void MouseLook::SetCursorLock(bool value) {
  lockCursor = value;
  if (!lockCursor) platform::cursor().set_locked(false);
}

void MouseLook::UpdateCursorLock() {
  if (lockCursor) InternalLockUpdate();
}

void MouseLook::InternalLockUpdate() {
  platform::Cursor& cursor = platform::cursor();
  if (cursor.escape_released()) {
    m_cursorIsLocked = false;
  } else if (cursor.primary_button_released()) {
    m_cursorIsLocked = true;
  }
  cursor.set_locked(m_cursorIsLocked);
}

Quat MouseLook::ClampRotationAroundXAxis(Quat q) const {
  q.x /= q.w;
  q.y /= q.w;
  q.z /= q.w;
  q.w = 1.0f;
  float angle = glm::degrees(2.0f * std::atan(q.x));
  angle = std::clamp(angle, MinimumX, MaximumX);
  q.x = std::tan(glm::radians(angle) * 0.5f);
  return q;
}

void MouseLook::describe(platform::ClassBuilder<MouseLook>& c) {
  c.summary("The player's look: look input turned into the body's yaw and the camera's pitch");
  c.field("XSensitivity", &MouseLook::XSensitivity)
      .field("YSensitivity", &MouseLook::YSensitivity)
      .field("clampVerticalRotation", &MouseLook::clampVerticalRotation)
      .field("MinimumX", &MouseLook::MinimumX)
      .field("MaximumX", &MouseLook::MaximumX)
      .field("smooth", &MouseLook::smooth)
      .field("smoothTime", &MouseLook::smoothTime)
      .field("lockCursor", &MouseLook::lockCursor)
      .field("m_CharacterTargetRot", &MouseLook::m_CharacterTargetRot)
      .field("m_CameraTargetRot", &MouseLook::m_CameraTargetRot)
      .field("m_cursorIsLocked", &MouseLook::m_cursorIsLocked)
      .field("LookAxis", &MouseLook::LookAxis)
      .read_only("sensitivityScale", &MouseLook::sensitivityScale_)
      .operation("Init", static_cast<void (MouseLook::*)(platform::GameObject*)>(&MouseLook::Init))
      .operation("LookRotation", static_cast<void (MouseLook::*)(platform::GameObject*)>(&MouseLook::LookRotation))
      .operation("SetCursorLock", &MouseLook::SetCursorLock);
}

}  // namespace game
