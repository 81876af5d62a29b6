#include "platform/math.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

namespace platform {

Quat angle_axis(float degrees, Vec3 axis) {
  const float len = glm::length(axis);
  if (len <= 0.0f) return identity_rotation();
  return glm::angleAxis(glm::radians(degrees), axis / len);
}

Quat euler(Vec3 d) { return angle_axis(d.y, axis::up) * angle_axis(d.x, axis::right) * angle_axis(d.z, axis::forward); }

Vec3 euler_angles(Quat q) {
  // Inverse of euler(): R = Ry * Rx * Rz.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; with R = Ry Rx Rz, element (row 1, col 2) = -sin(x).
  // cos(x) from the row that also gives z: precise near the vertical, where
  // asin is not, and where treating a pitch of 89.5 as 90 would lose z.
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  const float cx = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]);
  const float x = std::atan2(sx, cx);
  float y = 0.0f;
  float z = 0.0f;
  if (cx > 1e-6f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
  }
  auto wrap = [](float radians) {
    float deg = glm::degrees(radians);
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    if (deg >= 359.9995f) deg = 0.0f;
    return deg;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

Quat look_rotation(Vec3 forward, Vec3 up, Quat current) {
  const float len = glm::length(forward);
  if (len <= 1e-6f) return current;
  const Vec3 z = forward / len;
  Vec3 x = glm::cross(up, z);
  if (glm::length(x) <= 1e-6f) {
    // forward is parallel to up: any right axis will do; keep it stable.
    x = glm::cross(axis::forward, z);
    if (glm::length(x) <= 1e-6f) x = axis::right;
  }
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quat slerp(Quat a, Quat b, float t) { return glm::slerp(a, b, clamp01(t)); }

Vec3 rotate(Quat rotation, Vec3 v) { return rotation * v; }

Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
  const Vec3 delta = to - from;
  const float dist = glm::length(delta);
  if (dist <= max_step || dist <= 0.0f) return to;
  return from + delta / dist * max_step;
}

float distance(Vec3 a, Vec3 b) { return glm::length(b - a); }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

}  // namespace platform
