// Rotations and vector helpers in the engine's left-handed, Y-up, degrees convention.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "platform/game_object.h"
#include "platform/math.h"

namespace {

using platform::Quat;
using platform::Vec3;
namespace axis = platform::axis;

constexpr float tolerance = 1e-4f;

::testing::AssertionResult near(Vec3 actual, Vec3 expected, float within = tolerance) {
  if (glm::length(actual - expected) <= within) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// The same rotation (q and -q both count): it moves the forward and up
// axes to the same place. (Comparing |dot(a, b)| with 1 would let through
// errors of a degree.)
::testing::AssertionResult same_rotation(Quat a, Quat b) {
  const float forward_error = glm::length(platform::rotate(a, axis::forward) - platform::rotate(b, axis::forward));
  const float up_error = glm::length(platform::rotate(a, axis::up) - platform::rotate(b, axis::up));
  if (forward_error <= tolerance && up_error <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.w << ", " << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.w
                                       << ", " << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(Rotation, AngleAxisTurnsTheLeftHandedWay) {
  // Seen from above, a positive turn about Y is clockwise: forward goes right.
  EXPECT_TRUE(near(platform::rotate(platform::angle_axis(90, axis::up), axis::forward), axis::right));
  // A positive turn about X pitches forward down.
  EXPECT_TRUE(near(platform::rotate(platform::angle_axis(90, axis::right), axis::forward), {0, -1, 0}));
  // The axis need not be unit length; a zero axis is no turn.
  EXPECT_TRUE(same_rotation(platform::angle_axis(90, {0, 5, 0}), platform::angle_axis(90, axis::up)));
  EXPECT_TRUE(same_rotation(platform::angle_axis(90, {0, 0, 0}), platform::identity_rotation()));
}

TEST(Rotation, MultiplyingOnTheRightTurnsInLocalSpace) {
  const Quat pitched = platform::angle_axis(90, axis::right);  // facing down
  const Quat local_yaw = pitched * platform::angle_axis(90, axis::up);
  const Quat world_yaw = platform::angle_axis(90, axis::up) * pitched;
  // Turning about its own up axis: a body lying face down turns to face world right.
  EXPECT_TRUE(near(platform::rotate(local_yaw, axis::forward), axis::right));
  // Turning about the world's up axis leaves a downward facing unchanged.
  EXPECT_TRUE(near(platform::rotate(world_yaw, axis::forward), {0, -1, 0}));

  // The same composition through a parent and child transform.
  platform::GameObject parent("Parent");
  platform::GameObject& child = parent.create_child("Child");
  parent.transform().set_local_rotation(pitched);
  parent.transform().set_local_position({0, 10, 0});
  child.transform().set_local_rotation(platform::angle_axis(90, axis::up));
  child.transform().set_local_position({0, 0, 2});  // two units along the parent's forward (down)
  EXPECT_TRUE(same_rotation(child.transform().rotation(), local_yaw));
  EXPECT_TRUE(near(child.transform().position(), {0, 8, 0}));
  child.transform().set_position({1, 1, 1});
  EXPECT_TRUE(near(child.transform().position(), {1, 1, 1}));
}

TEST(Rotation, EulerAnglesRoundTrip) {
  // Unity order: Z first, then X, then Y.
  EXPECT_TRUE(same_rotation(platform::euler({30, 40, 50}), platform::angle_axis(40, axis::up) *
                                                               platform::angle_axis(30, axis::right) *
                                                               platform::angle_axis(50, axis::forward)));
  // Pitches within a degree of the vertical too: each angle still comes back.
  const Vec3 cases[] = {{0, 0, 0},        {10, 20, 30},   {0, 90, 0},   {45, 0, 0},      {0, 0, 270},
                        {300, 10, 0},     {30, 200, 350}, {89, 45, 10}, {89.5f, 45, 10}, {89.9f, 45, 10},
                        {270.5f, 45, 10}, {271, 359, 1},  {0, 180, 0}};
  for (const Vec3& e : cases) {
    const Vec3 back = platform::euler_angles(platform::euler(e));
    EXPECT_TRUE(near(back, e, 0.01f)) << e.x << " " << e.y << " " << e.z;
    EXPECT_TRUE(same_rotation(platform::euler(back), platform::euler(e)));
  }
  // Angles outside [0, 360) and pitches past the vertical read back as an
  // equivalent rotation with every angle in [0, 360).
  for (const Vec3& e : {Vec3{-30, -45, 720}, Vec3{120, 30, 0}, Vec3{90, 30, 0}, Vec3{-90, 10, 0}}) {
    const Vec3 back = platform::euler_angles(platform::euler(e));
    for (float a : {back.x, back.y, back.z}) {
      EXPECT_GE(a, 0.0f);
      EXPECT_LT(a, 360.0f);
    }
    EXPECT_TRUE(same_rotation(platform::euler(back), platform::euler(e))) << e.x << " " << e.y << " " << e.z;
  }
}

TEST(Rotation, LookRotationPointsForwardAlongTheGivenDirection) {
  for (const Vec3& dir : {Vec3{1, 0, 0}, Vec3{0, 0, -3}, Vec3{1, 2, 3}, Vec3{-4, -1, 0.5f}}) {
    const Quat q = platform::look_rotation(dir);
    EXPECT_TRUE(near(platform::rotate(q, axis::forward), glm::normalize(dir)));
    // Up stays as close to world up as it can: no roll.
    EXPECT_NEAR(platform::rotate(q, axis::right).y, 0.0f, tolerance);
    EXPECT_GT(platform::rotate(q, axis::up).y, 0.0f);
  }
  // Straight up or down still gives a valid rotation facing that way.
  EXPECT_TRUE(near(platform::rotate(platform::look_rotation({0, 1, 0}), axis::forward), {0, 1, 0}));
  EXPECT_TRUE(near(platform::rotate(platform::look_rotation({0, -2, 0}), axis::forward), {0, -1, 0}));
}

TEST(Rotation, LookRotationOfZeroForwardLeavesTheRotationUnchanged) {
  const Quat current = platform::euler({10, 20, 30});
  EXPECT_TRUE(same_rotation(platform::look_rotation({0, 0, 0}, axis::up, current), current));
  EXPECT_TRUE(same_rotation(platform::look_rotation({0, 0, 0}), platform::identity_rotation()));

  platform::GameObject watcher("Watcher");
  watcher.transform().set_position({1, 2, 3});
  watcher.transform().set_rotation(current);
  watcher.transform().look_at({1, 2, 3});  // at its own position
  EXPECT_TRUE(same_rotation(watcher.transform().rotation(), current));
  watcher.transform().look_at({1, 2, 10});
  EXPECT_TRUE(near(watcher.transform().forward(), axis::forward));
}

TEST(Rotation, SlerpClampsT) {
  const Quat a = platform::identity_rotation();
  const Quat b = platform::angle_axis(90, axis::up);
  EXPECT_TRUE(same_rotation(platform::slerp(a, b, 0.5f), platform::angle_axis(45, axis::up)));
  EXPECT_TRUE(same_rotation(platform::slerp(a, b, 2.0f), b));
  EXPECT_TRUE(same_rotation(platform::slerp(a, b, -1.0f), a));
}

TEST(Vectors, MoveTowardsNeverPassesTheTarget) {
  const Vec3 from{0, 0, 0};
  const Vec3 to{3, 4, 0};  // 5 away
  EXPECT_TRUE(near(platform::move_towards(from, to, 1.0f), {0.6f, 0.8f, 0}));
  EXPECT_TRUE(near(platform::move_towards(from, to, 5.0f), to));
  EXPECT_EQ(platform::move_towards(from, to, 100.0f), to);
  EXPECT_EQ(platform::move_towards(to, to, 1.0f), to);
  Vec3 p = from;
  for (int i = 0; i < 40; ++i) {
    p = platform::move_towards(p, to, 0.3f);
    EXPECT_LE(platform::distance(from, p), 5.0f + tolerance);
  }
  EXPECT_EQ(p, to);
}

TEST(Vectors, DistanceLerpAndClamp) {
  EXPECT_FLOAT_EQ(platform::distance({1, 2, 3}, {4, 6, 3}), 5.0f);
  EXPECT_FLOAT_EQ(platform::lerp(2, 4, 0.5f), 3.0f);
  EXPECT_FLOAT_EQ(platform::lerp(2, 4, 1.5f), 4.0f);
  EXPECT_FLOAT_EQ(platform::lerp(2, 4, -1.0f), 2.0f);
  EXPECT_FLOAT_EQ(platform::clamp01(7.0f), 1.0f);
}

}  // namespace
