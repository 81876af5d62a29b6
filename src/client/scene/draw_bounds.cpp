#include "client/scene/draw_bounds.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace client {

namespace {

constexpr float kUnseen = 1.0f / 255.0f;

// `point` in the box's own frame, from its centre.
platform::Vec3 local(const MeshItem& mesh, platform::Vec3 point) {
  return platform::rotate(glm::conjugate(mesh.rotation), point - mesh.position);
}

}  // namespace

float distance_to(const MeshItem& mesh, platform::Vec3 point) {
  const platform::Vec3 p = local(mesh, point);
  const platform::Vec3 half = glm::abs(mesh.size) * 0.5f;
  return glm::length(p - glm::clamp(p, -half, half));
}

float bounding_radius(const MeshItem& mesh) { return 0.5f * glm::length(mesh.size); }

ViewFrustum::ViewFrustum(const glm::mat4& m) {
  // Rows of the matrix combined (Gribb and Hartmann): left, right, bottom, top, near, far.
  const glm::mat4 t = glm::transpose(m);
  for (int i = 0; i < 3; ++i) {
    planes_[2 * i] = t[3] + t[i];
    planes_[2 * i + 1] = t[3] - t[i];
  }
  for (glm::vec4& p : planes_) p /= glm::length(glm::vec3(p));
}

bool ViewFrustum::sees(platform::Vec3 centre, float radius) const {
  return std::all_of(std::begin(planes_), std::end(planes_),
                     [&](const glm::vec4& p) { return glm::dot(glm::vec3(p), centre) + p.w >= -radius; });
}

int pick_lights(std::span<const LightItem> lights, const MeshItem& mesh, std::span<int> chosen) {
  constexpr int kMost = 64;
  const int capacity = std::min(static_cast<int>(chosen.size()), kMost);
  int count = 0;
  float reach[kMost];  // each chosen light's score, lowest first: the strongest
  const auto keep = [&](int index, float score) {
    if (count == capacity && (capacity == 0 || score >= reach[count - 1])) return;
    int at = std::min(count, capacity - 1);
    if (count < capacity) ++count;
    // Insertion into the short list, kept in order of score.
    for (; at > 0 && reach[at - 1] > score; --at) {
      chosen[at] = chosen[at - 1];
      reach[at] = reach[at - 1];
    }
    chosen[at] = index;
    reach[at] = score;
  };
  for (int i = 0; i < static_cast<int>(lights.size()); ++i) {
    const LightItem& l = lights[i];
    if (l.type == platform::LightType::directional) {
      keep(i, -1e30f);
      continue;
    }
    const float distance = distance_to(mesh, l.position);
    if (distance >= l.range) continue;
    if (l.type == platform::LightType::spot &&
        glm::dot(mesh.position - l.position, l.direction) < -bounding_radius(mesh))
      continue;
    // The most it adds anywhere on the box, as the shading fades it; less than
    // a step of an 8-bit channel is not seen.
    const float fade = 1.0f - distance / l.range;
    const float most = fade * fade * std::max({l.color.x, l.color.y, l.color.z});
    if (most < kUnseen) continue;
    keep(i, -most);
  }
  return count;
}

}  // namespace client
