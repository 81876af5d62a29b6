#pragma once
// What the renderer needs to know about where a shape lies, without GL: how
// far a point is from its box (to draw near shapes first and to give each
// shape only the lights that reach it), whether the view can see it at all,
// and which of the frame's lights light it. A shape is bounded by its box of
// `size` about its centre, turned with it.

#include <glm/mat4x4.hpp>
#include <span>

#include "client/scene/scene_snapshot.h"

namespace client {

/// How far `point` lies from the box of `mesh` (0 inside it).
float distance_to(const MeshItem& mesh, platform::Vec3 point);

/// The radius of the sphere about the centre of `mesh` that holds its box.
float bounding_radius(const MeshItem& mesh);

/// The six planes of a view: a sphere wholly outside one of them is not seen.
class ViewFrustum {
 public:
  explicit ViewFrustum(const glm::mat4& view_projection);
  bool sees(platform::Vec3 centre, float radius) const;

 private:
  glm::vec4 planes_[6];
};

/// Writes into `chosen` the indices in `lights` of those that light `mesh`:
/// directional ones, then points and spots whose range reaches its box (a spot
/// only when the box is not wholly behind it) brightly enough to be seen, the
/// brightest where they reach it first, as many as `chosen` holds. Returns how
/// many it wrote.
int pick_lights(std::span<const LightItem> lights, const MeshItem& mesh, std::span<int> chosen);

}  // namespace client
