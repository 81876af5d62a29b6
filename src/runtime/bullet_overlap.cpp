#include "runtime/bullet_overlap.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace runtime {
namespace {

constexpr float far_apart = std::numeric_limits<float>::max();

// A sphere is a capsule whose segment is a point.
struct Capsule {
  btVector3 p, q;
  float radius;
};
struct Box {
  btVector3 center;
  btMatrix3x3 basis;  // columns are the box's axes
  btVector3 half;
};

// Closest points of segments p1q1 and p2q2 (Ericson, Real-Time Collision
// Detection 5.1.9): the squared distance between them.
float segment_segment_sq(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
  const btVector3 d1 = q1 - p1;
  const btVector3 d2 = q2 - p2;
  const btVector3 r = p1 - p2;
  const float a = d1.length2();
  const float e = d2.length2();
  const float f = d2.dot(r);
  constexpr float tiny = 1e-12f;
  float s = 0;
  float t = 0;
  if (a <= tiny && e <= tiny) return r.length2();
  if (a <= tiny) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = d1.dot(r);
    if (e <= tiny) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = d1.dot(d2);
      const float denom = a * e - b * b;
      s = denom > tiny ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Squared distance from a point to a box, in the box's frame.
float point_box_sq(const btVector3& local, const btVector3& half) {
  float sq = 0;
  for (int k = 0; k < 3; ++k) {
    const float excess = std::abs(local[k]) - half[k];
    if (excess > 0) sq += excess * excess;
  }
  return sq;
}

// Whether segment pq (box frame) meets the box: slab clipping.
bool segment_meets_box(const btVector3& p, const btVector3& q, const btVector3& half) {
  float t0 = 0;
  float t1 = 1;
  const btVector3 d = q - p;
  for (int k = 0; k < 3; ++k) {
    if (std::abs(d[k]) < 1e-12f) {
      if (std::abs(p[k]) > half[k]) return false;
      continue;
    }
    float ta = (-half[k] - p[k]) / d[k];
    float tb = (half[k] - p[k]) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// Squared distance from segment pq (box frame) to the box. Along the segment
// the squared distance is convex, and quadratic between the points where a
// coordinate crosses one of the box's face planes: its least value is the
// least of each piece's own minimum, found in closed form.
float segment_box_sq(const btVector3& p, const btVector3& q, const btVector3& half) {
  const btVector3 d = q - p;
  // 0, the crossings in order, then 1 (kept last by the insertion).
  float cuts[8] = {0.0f, 1.0f};
  int n = 2;
  for (int k = 0; k < 3; ++k) {
    if (std::abs(d[k]) < 1e-12f) continue;
    for (const float face : {-half[k], half[k]}) {
      const float t = (face - p[k]) / d[k];
      if (!(t > 0 && t < 1)) continue;
      // In order as they come: at most six, so an insertion.
      int at = n++;
      for (; cuts[at - 1] > t; --at) cuts[at] = cuts[at - 1];
      cuts[at] = t;
    }
  }
  float best = std::min(point_box_sq(p, half), point_box_sq(q, half));
  for (int i = 0; i + 1 < n; ++i) {
    const float a = cuts[i];
    const float b = cuts[i + 1];
    if (!(b > a)) continue;
    // Over the piece each coordinate stays on one side of its slab: the
    // squared distance is the sum of (s * (p + t d) - half)^2 over the
    // coordinates outside, least where its derivative is 0.
    const float mid = 0.5f * (a + b);
    float num = 0;
    float den = 0;
    for (int k = 0; k < 3; ++k) {
      const float x = p[k] + mid * d[k];
      if (std::abs(x) <= half[k]) continue;
      const float s = x > 0 ? 1.0f : -1.0f;
      num += (s * p[k] - half[k]) * (s * d[k]);
      den += d[k] * d[k];
    }
    const float t = den > 0 ? std::clamp(-num / den, a, b) : a;
    best = std::min(best, point_box_sq(p + d * t, half));
  }
  return best;
}

float capsule_capsule(const Capsule& a, const Capsule& b) {
  return std::sqrt(segment_segment_sq(a.p, a.q, b.p, b.q)) - a.radius - b.radius;
}

float capsule_box(const Capsule& c, const Box& box) {
  const btMatrix3x3 to_local = box.basis.transpose();
  const btVector3 p = to_local * (c.p - box.center);
  const btVector3& h = box.half;
  // A sphere: the distance of its centre.
  if (c.p == c.q) return std::sqrt(point_box_sq(p, h)) - c.radius;
  const btVector3 q = to_local * (c.q - box.center);
  if (segment_meets_box(p, q, h)) return -c.radius;
  return std::sqrt(segment_box_sq(p, q, h)) - c.radius;
}

// Separating axes: the boxes' six face normals and their nine cross products.
float box_box(const Box& a, const Box& b) {
  const btVector3 t = b.center - a.center;
  float gap = -far_apart;
  auto axis_gap = [&](const btVector3& axis) {
    const float len = axis.length();
    if (len < 1e-6f) return;
    const btVector3 n = axis / len;
    float ra = 0;
    float rb = 0;
    for (int k = 0; k < 3; ++k) {
      ra += a.half[k] * std::abs(a.basis.getColumn(k).dot(n));
      rb += b.half[k] * std::abs(b.basis.getColumn(k).dot(n));
    }
    gap = std::max(gap, std::abs(t.dot(n)) - ra - rb);
  };
  for (int i = 0; i < 3; ++i) {
    axis_gap(a.basis.getColumn(i));
    axis_gap(b.basis.getColumn(i));
    for (int j = 0; j < 3; ++j) axis_gap(a.basis.getColumn(i).cross(b.basis.getColumn(j)));
  }
  return gap;
}

enum class Kind { capsule, box, other };

Kind describe(const btCollisionShape& shape, const btTransform& pose, Capsule& capsule, Box& box) {
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      capsule = {pose.getOrigin(), pose.getOrigin(), static_cast<const btSphereShape&>(shape).getRadius()};
      return Kind::capsule;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      const btVector3 up = pose.getBasis().getColumn(c.getUpAxis()) * c.getHalfHeight();
      capsule = {pose.getOrigin() - up, pose.getOrigin() + up, c.getRadius()};
      return Kind::capsule;
    }
    case BOX_SHAPE_PROXYTYPE:
      box = {pose.getOrigin(), pose.getBasis(), static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin()};
      return Kind::box;
    default:
      return Kind::other;
  }
}

}  // namespace

float separation(const btCollisionShape& a, const btTransform& pose_a, const btCollisionShape& b,
                 const btTransform& pose_b) {
  Capsule ca{};
  Capsule cb{};
  Box ba{};
  Box bb{};
  const Kind ka = describe(a, pose_a, ca, ba);
  const Kind kb = describe(b, pose_b, cb, bb);
  if (ka == Kind::other || kb == Kind::other) return far_apart;
  if (ka == Kind::capsule && kb == Kind::capsule) return capsule_capsule(ca, cb);
  if (ka == Kind::capsule) return capsule_box(ca, bb);
  if (kb == Kind::capsule) return capsule_box(cb, ba);
  return box_box(ba, bb);
}

}  // namespace runtime
