#pragma once
// Vectors and rotations. Y is up, Z forward, X right (left-handed); angles at
// the API are degrees; quaternions compose as parent * child.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Color = glm::vec4;  // r, g, b, a in [0, 1]
using Quat = glm::quat;   // w, x, y, z

namespace axis {
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 forward{0, 0, 1};
}  // namespace axis

inline Quat identity_rotation() { return Quat(1, 0, 0, 0); }

/// Turn of `degrees` about `axis` (need not be unit length).
Quat angle_axis(float degrees, Vec3 axis);
/// Rotation from Euler angles in degrees, applied Z, then X, then Y.
Quat euler(Vec3 degrees);
/// Euler angles in degrees (each in [0, 360)) of `rotation`.
Vec3 euler_angles(Quat rotation);
/// Rotation whose Z axis points along `forward`, Y as close to `up` as it can.
/// A zero `forward` returns `current` unchanged.
Quat look_rotation(Vec3 forward, Vec3 up = axis::up, Quat current = Quat(1, 0, 0, 0));
/// Spherical interpolation with t clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);
Vec3 rotate(Quat rotation, Vec3 v);

/// Moves from `from` toward `to` by at most `max_step`, never past `to`.
Vec3 move_towards(Vec3 from, Vec3 to, float max_step);
float distance(Vec3 a, Vec3 b);
float lerp(float a, float b, float t);  // t clamped to [0, 1]
float clamp01(float v);

}  // namespace platform
