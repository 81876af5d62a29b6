// Layer names, masks and the rigid body's force modes: the parts of the
// physics interface that need no simulation.

#include <gtest/gtest.h>

#include "platform/physics.h"

namespace {

using platform::LayerMask;

// Looks layers up by name through free functions, so these tests share whatever indexes have
// already been handed out. For new names they check only the lower bound, uniqueness and
// repeatability, never an exact number. Masks are then queried by index, and a table of force
// modes runs with a fresh body for each row.
TEST(Layers, FixedNamesKeepTheirIndexesAndNewNamesGetStableFreeOnes) {
  EXPECT_EQ(platform::layer_index("Default"), 0);
  EXPECT_EQ(platform::layer_index("IgnoreRaycast"), 2);
  const int a = platform::layer_index("LayersTestA");
  const int b = platform::layer_index("LayersTestB");
  EXPECT_GE(a, 8);
  EXPECT_NE(a, b);
  EXPECT_EQ(platform::layer_index("LayersTestA"), a);
}

TEST(Layers, DefaultRaycastMaskSkipsOnlyIgnoreRaycast) {
  const LayerMask m = LayerMask::default_raycast();
  EXPECT_FALSE(m.contains(platform::layer_index("IgnoreRaycast")));
  EXPECT_TRUE(m.contains(platform::layer_index("Default")));
  // A name first used here is in the mask too, because the mask is everything less one layer, not
  // a list of known layers.
  EXPECT_TRUE(m.contains(platform::layer_index("LayersTestWalls")));
  EXPECT_EQ(m, LayerMask::everything().without("IgnoreRaycast"));
}

TEST(Layers, MaskOfNamesHoldsExactlyThoseLayers) {
  const LayerMask m = LayerMask::of({"Default", "LayersTestC"});
  EXPECT_TRUE(m.contains(0));
  EXPECT_TRUE(m.contains(platform::layer_index("LayersTestC")));
  EXPECT_FALSE(m.contains(platform::layer_index("IgnoreRaycast")));
  // One below and one above the range 0 to 31: contains must answer false, not shift by an
  // out-of-range count.
  EXPECT_FALSE(m.contains(-1));
  EXPECT_FALSE(m.contains(32));
}

TEST(RigidbodyForces, ModesChangeVelocityOrWaitForTheStep) {
  struct Case {
    platform::ForceMode mode;
    bool kinematic;
    platform::Vec3 velocity_after;
    platform::Vec3 pending_after;
  };
  // Force 4 on mass 2: an impulse adds 4 / 2 = 2 to the velocity at once, while a plain force
  // leaves the velocity alone and queues the undivided 4.
  const Case cases[] = {
      {platform::ForceMode::force, false, {0, 0, 0}, {4, 0, 0}},
      {platform::ForceMode::impulse, false, {2, 0, 0}, {0, 0, 0}},          // mass 2
      {platform::ForceMode::velocity_change, false, {4, 0, 0}, {0, 0, 0}},  // mass ignored
      {platform::ForceMode::impulse, true, {0, 0, 0}, {0, 0, 0}},           // kinematic: nothing
  };
  for (const Case& c : cases) {
    platform::Rigidbody body;
    body.mass = 2.0f;
    body.isKinematic = c.kinematic;
    body.add_force({4, 0, 0}, c.mode);
    EXPECT_EQ(body.velocity, c.velocity_after) << static_cast<int>(c.mode);
    EXPECT_EQ(body.take_pending_force(), c.pending_after) << static_cast<int>(c.mode);
    // Taking the force also empties it, so one push cannot be applied in two steps.
    EXPECT_EQ(body.take_pending_force(), platform::Vec3(0, 0, 0));
  }
}

}  // namespace
