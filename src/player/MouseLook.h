#pragma once
// The look of the first-person player: turns each frame's look input (screen
// pixels, written into LookAxis from outside) into the yaw of the body and the
// pitch of its camera, with an optional vertical clamp and smoothing. It reads
// no device input of its own. The first-person controller finds it on its own
// object, calls "Init" when it starts and "LookRotation" every frame it looks.

#include "platform/math.h"
#include "platform/registry.h"
#include "platform/transform.h"

namespace game {

class MouseLook : public platform::Component {
 public:
  float XSensitivity = 2.0f;                        // degrees of yaw per pixel of horizontal input
  float YSensitivity = 2.0f;                        // degrees of pitch per pixel of vertical input
  bool clampVerticalRotation = true;                // keep the camera's pitch in [MinimumX, MaximumX]
  float MinimumX = -90.0f;                          // degrees
  float MaximumX = 90.0f;                           // degrees
  bool smooth = false;                              // approach the targets instead of setting them
  float smoothTime = 5.0f;                          // interpolation factor per second while smoothing
  bool lockCursor = true;                           // manage the desktop cursor lock on each look step
  platform::Quat m_CharacterTargetRot{1, 0, 0, 0};  // target local rotation of the body
  platform::Quat m_CameraTargetRot{1, 0, 0, 0};     // target local rotation of the camera
  bool m_cursorIsLocked = true;
  platform::Vec2 LookAxis{0, 0};  // this frame's input: x horizontal, y vertical, pixels

  /// Captures the starting local rotations of the body and the camera, and the
  /// player's stored look sensitivity.
  void Init(platform::Transform& character, platform::Transform& camera);
  /// One look step: yaw on the body, pitch on the camera, then the cursor lock.
  void LookRotation(platform::Transform& character, platform::Transform& camera);
  /// The same two steps as the controller calls them by name: the character is
  /// this component's own object, the argument the controller's camera object.
  void Init(platform::GameObject* camera);
  void LookRotation(platform::GameObject* camera);
  void SetCursorLock(bool value);
  void UpdateCursorLock();

  static void describe(platform::ClassBuilder<MouseLook>& c);

 private:
  void InternalLockUpdate();
  platform::Quat ClampRotationAroundXAxis(platform::Quat q) const;

  float sensitivityScale_ = 1.0f;  // the stored "Sensitivity" on both sensitivities (1 until Init)
};

}  // namespace game
