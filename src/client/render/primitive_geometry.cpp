/*
 * Generates the unit shapes by appending triangles to a shared vertex list, three vertices per
 * triangle and no index buffer. Each builder only appends, and add notes where its vertices begin
 * and how many there are, so a shape can be drawn alone from one buffer.
 */
#include "client/render/primitive_geometry.h"

#include <cmath>
#include <numbers>

namespace client {

namespace {

using platform::Vec3;

constexpr int kSegments = 20;  // around
constexpr int kRings = 10;     // pole to pole
constexpr float kPi = std::numbers::pi_v<float>;

// The corners must go round the edge in order, since the split runs along the diagonal from a to
// c. All six vertices share one normal, which keeps the face flat.
void face(std::vector<Vertex>& v, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  for (const Vec3& p : {a, b, c, a, c, d}) v.push_back({p, n});
}

// A point of the sphere of radius 0.5 at polar angle `theta` from +Y and azimuth `phi`.
Vec3 on_sphere(float theta, float phi) {
  return {0.5f * std::sin(theta) * std::cos(phi), 0.5f * std::cos(theta), 0.5f * std::sin(theta) * std::sin(phi)};
}

void sphere_band(std::vector<Vertex>& v, int first_ring, int last_ring) {
  for (int r = first_ring; r < last_ring; ++r) {
    // Polar angle from +Y: with 10 rings, ring 5 is at pi / 2, the equator.
    const float t0 = kPi * static_cast<float>(r) / kRings;
    const float t1 = kPi * static_cast<float>(r + 1) / kRings;
    for (int s = 0; s < kSegments; ++s) {
      const float p0 = 2 * kPi * static_cast<float>(s) / kSegments;
      const float p1 = 2 * kPi * static_cast<float>(s + 1) / kSegments;
      const Vec3 q[4] = {on_sphere(t0, p0), on_sphere(t1, p0), on_sphere(t1, p1), on_sphere(t0, p1)};
      // Points lie at radius 0.5, so doubling one gives its unit normal. At a pole two corners
      // coincide and one of the two triangles has no area.
      for (const int i : {0, 1, 2, 0, 2, 3}) v.push_back({q[i], q[i] * 2.0f});
    }
  }
}

ShapeRange add(PrimitiveGeometry& g, void (*build)(std::vector<Vertex>&)) {
  ShapeRange range{g.vertices.size(), 0};
  build(g.vertices);
  range.count = g.vertices.size() - range.first;
  return range;
}

void box(std::vector<Vertex>& v) {
  const float h = 0.5f;
  face(v, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
  face(v, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
  face(v, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
  face(v, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
  face(v, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
  face(v, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
}

void sphere(std::vector<Vertex>& v) { sphere_band(v, 0, kRings); }
// Stops at the equator and is left open there; kRings must stay even for the edge to fall on it.
void hemisphere(std::vector<Vertex>& v) { sphere_band(v, 0, kRings / 2); }

void cylinder(std::vector<Vertex>& v) {
  for (int s = 0; s < kSegments; ++s) {
    const float p0 = 2 * kPi * static_cast<float>(s) / kSegments;
    const float p1 = 2 * kPi * static_cast<float>(s + 1) / kSegments;
    const Vec3 n0{std::cos(p0), 0, std::sin(p0)};
    const Vec3 n1{std::cos(p1), 0, std::sin(p1)};
    const Vec3 a = n0 * 0.5f - Vec3(0, 0.5f, 0), b = n1 * 0.5f - Vec3(0, 0.5f, 0);
    const Vec3 c = n1 * 0.5f + Vec3(0, 0.5f, 0), d = n0 * 0.5f + Vec3(0, 0.5f, 0);
    // Each corner takes the normal of its own edge, so neighbouring segments shade as one round
    // side.
    for (const auto& [p, n] : {std::pair{a, n0}, {b, n1}, {c, n1}, {a, n0}, {c, n1}, {d, n0}}) v.push_back({p, n});
    for (const float y : {0.5f, -0.5f}) {
      const Vec3 n{0, y * 2, 0};
      // Both caps go round in the same direction, so seen from outside they wind oppositely.
      // Drawing them needs face culling off, as the scene renderer sets it.
      for (const Vec3& p : {Vec3(0, y, 0), Vec3(n0.x * 0.5f, y, n0.z * 0.5f), Vec3(n1.x * 0.5f, y, n1.z * 0.5f)})
        v.push_back({p, n});
    }
  }
}

void quad(std::vector<Vertex>& v) {
  face(v, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
}

}  // namespace

PrimitiveGeometry make_primitive_geometry() {
  PrimitiveGeometry g;
  // Ranges follow on in call order: the box takes vertices 0 to 35, the sphere's 1200 start at 36
  // and the cylinder's 240 at 1236.
  g.box = add(g, box);
  g.sphere = add(g, sphere);
  g.cylinder = add(g, cylinder);
  g.hemisphere = add(g, hemisphere);
  g.quad = add(g, quad);
  return g;
}

}  // namespace client
