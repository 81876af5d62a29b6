// Where a shape lies for the renderer: its distance from a point, whether a
// view sees it, and which lights light it.

#include "client/scene/draw_bounds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using client::LightItem;
using client::MeshItem;
using platform::LightType;
using platform::Vec3;

// A wall 8 long on X, 3 high, 0.2 thick, centred at the origin; turned a quarter on Y when asked.
MeshItem wall(bool turned = false) {
  static const platform::Material material;
  MeshItem m;
  m.size = {8, 3, 0.2f};
  if (turned) m.rotation = platform::angle_axis(90.0f, platform::axis::up);
  m.material = &material;
  return m;
}

TEST(DrawBounds, DistanceIsToTheTurnedBox) {
  EXPECT_FLOAT_EQ(client::distance_to(wall(), {0, 0, 0}), 0);
  EXPECT_FLOAT_EQ(client::distance_to(wall(), {6, 0, 0}), 2);
  EXPECT_NEAR(client::distance_to(wall(true), {0, 0, 6}), 2, 1e-5) << "turned, its length lies on Z";
  EXPECT_NEAR(client::distance_to(wall(true), {6, 0, 0}), 5.9f, 1e-5);
}

TEST(DrawBounds, TheFrustumKeepsWhatTheViewCanSee) {
  client::CameraView camera;
  camera.found = true;
  const client::ViewFrustum frustum(client::view_projection(camera, 16.0f / 9.0f, 50));
  struct Case {
    Vec3 centre;
    float radius;
    bool seen;
  } cases[] = {
      {{0, 0, 10}, 1, true},     // ahead
      {{0, 0, -10}, 1, false},   // behind
      {{0, 0, -0.5f}, 1, true},  // around the eye
      {{40, 0, 10}, 1, false},   // far off to the side
      {{0, 0, 60}, 1, false},    // beyond the far plane
      {{0, 0, 60}, 15, true},    // reaching back over it
  };
  for (const Case& c : cases)
    EXPECT_EQ(frustum.sees(c.centre, c.radius), c.seen) << c.centre.x << "," << c.centre.y << "," << c.centre.z;
}

LightItem light(LightType type, Vec3 at, float range, float brightness = 1, Vec3 direction = {0, 0, 1}) {
  LightItem l;
  l.type = type;
  l.position = at;
  l.range = range;
  l.color = Vec3(brightness);
  l.direction = direction;
  return l;
}

TEST(DrawBounds, AShapeGetsTheLightsThatReachItBrightestFirst) {
  const std::vector<LightItem> lights = {
      light(LightType::point, {0, 0, 7}, 6),                 // 0: 6.9 from the wall, out of reach
      light(LightType::point, {0, 0, 3}, 6, 0.5f),           // 1: reaches it, dim
      light(LightType::point, {0, 0, 1}, 6),                 // 2: near and bright
      light(LightType::directional, {0, 0, 0}, 0),           // 3: everywhere
      light(LightType::spot, {0, 0, 6}, 10, 1, {0, 0, 1}),   // 4: the wall lies wholly behind it
      light(LightType::spot, {0, 0, -2}, 10, 1, {0, 0, 1}),  // 5: shines onto it
      light(LightType::point, {0, 0, 5.8f}, 6, 1),           // 6: reaches it too faintly to see
  };
  int chosen[8];
  const int n = client::pick_lights(lights, wall(), chosen);
  EXPECT_EQ(std::vector<int>(chosen, chosen + n), (std::vector<int>{3, 2, 5, 1}));
  int two[2];
  ASSERT_EQ(client::pick_lights(lights, wall(), two), 2) << "no more than it has room for";
  EXPECT_EQ(std::vector<int>(two, two + 2), (std::vector<int>{3, 2}));
}

}  // namespace
