// Animation states that move their objects: curves over the state's time,
// relative to the object's rest pose, about a hinge, on a child, through a
// transition; colliders on a moved object follow it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/animator_controller.h"
#include "platform/colliders.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "support/world_fixture.h"

namespace {

using platform::Animator;
using platform::Quat;
using platform::Vec3;

bool near(Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-4f; }
// The same turn (a quaternion and its negation are one rotation).
bool same_turn(Quat a, Quat b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f; }

std::string one_state(const std::string& state_fields) {
  return R"({"format": 1, "layers": [{"states": [{"name": "S", )" + state_fields + "}]}]}";
}

std::string door_scene(const std::string& controller, const std::string& placement) {
  return R"({"format": 1, "objects": [{"name": "Door", )" + placement +
         R"(, "components": [{"class": "Animator", "fields": {"controller": )" + controller + "}}]}]}";
}

struct CurveCase {
  const char* name;
  std::string state;      // the fields of the only state
  std::string placement;  // the object's rest pose in the scene
  float seconds;          // time played, in 0.02 s steps
  Vec3 position;          // expected local pose after it
  Vec3 euler;
};

TEST(AnimatorPose, CurvesMoveTheObjectOverTheStatesTime) {
  const std::string at_origin = R"("position": [0, 0, 0])";
  const std::string placed = R"("position": [1, 0, 2], "rotation": [0, 30, 0])";
  const CurveCase cases[] = {
      {"half-way through a turn",
       R"("length": 1, "pose": {"rotate_y": [0, 90]})",
       at_origin,
       0.5f,
       {0, 0, 0},
       {0, 45, 0}},
      {"a non-looping state holds its end",
       R"("length": 1, "pose": {"rotate_y": [0, 90]})",
       at_origin,
       3.0f,
       {0, 0, 0},
       {0, 90, 0}},
      {"a looping state wraps",
       R"("length": 1, "loop": true, "pose": {"rotate_y": [0, 80]})",
       at_origin,
       2.2f,
       {0, 0, 0},
       {0, 16, 0}},
      {"a turn is relative to the rest pose",
       R"("length": 1, "pose": {"rotate_y": [0, 60]})",
       placed,
       1.0f,
       {1, 0, 2},
       {0, 90, 0}},
      {"a move is an offset from the rest position",
       R"("length": 2, "pose": {"move": [[0, 0, 0], [0, 2, -4]]})",
       placed,
       1.0f,
       {1, 1, 0},
       {0, 30, 0}},
      // The hinge at local (0, 0, -1) stays put: the leaf's centre swings to (1, 0, -1).
      {"a turn about a pivot",
       R"("length": 1, "pose": {"rotate_y": [0, 90], "pivot": [0, 0, -1]})",
       at_origin,
       1.0f,
       {1, 0, -1},
       {0, 90, 0}},
      {"one value is held", R"("length": 1, "pose": {"rotate_x": -40})", at_origin, 0.1f, {0, 0, 0}, {-40, 0, 0}},
      {"two axes compose as Euler angles",
       R"("length": 1, "pose": {"rotate_x": 30, "rotate_y": [0, 90]})",
       placed,
       0.5f,
       {1, 0, 2},
       {30, 75, 0}},
      // smooth(0.2) = 0.104 of the way.
      {"an ease",
       R"("length": 1, "pose": {"rotate_z": [0, 100], "ease": "smooth"})",
       at_origin,
       0.2f,
       {0, 0, 0},
       {0, 0, 10.4f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::WorldFixture f;
    f.open(door_scene(one_state(c.state), c.placement));
    auto& animator = f.component<Animator>("Door");
    const int steps = static_cast<int>(c.seconds / 0.02f + 0.5f);
    for (int i = 0; i < steps; ++i) animator.update(0.02f);
    const auto& t = f.object("Door").transform();
    EXPECT_TRUE(near(t.local_position(), c.position))
        << t.local_position().x << " " << t.local_position().y << " " << t.local_position().z;
    EXPECT_TRUE(same_turn(t.local_rotation(), platform::euler(c.euler)));
  }
}

// A door leaf on a grandchild: closed (no pose) until "open", a 0.1 s blend
// into a 1 s swing about its edge (world (0, 1, -1)) toward -x, then held
// open. A second layer of weight 0 would slam it shut.
constexpr const char* kLeafDoor = R"({"format": 1,
  "parameters": {"open": false},
  "layers": [
    {"name": "Base", "states": [
      {"name": "Closed", "loop": true, "transitions": [
        {"to": "Opening", "when": [{"parameter": "open", "is": true}], "duration": 0.1}]},
      {"name": "Opening", "length": 1, "pose": {"path": "Hinge/Leaf", "rotate_y": [0, -90], "pivot": [0, 0, -1]},
       "transitions": [{"to": "Open", "atEnd": true}]},
      {"name": "Open", "loop": true, "pose": {"path": "Hinge/Leaf", "rotate_y": -90, "pivot": [0, 0, -1]}}]},
    {"name": "Unused", "states": [{"name": "Shut", "loop": true, "pose": {"path": "Hinge/Leaf", "rotate_y": 0}}]}
  ]})";

std::string leaf_scene(const std::string& controller) {
  return R"({"format": 1, "objects": [{"name": "Door", "components": [
    {"class": "Animator", "fields": {"controller": )" +
         controller + R"(}}], "children": [
    {"name": "Hinge", "position": [0, 0, -1], "children": [
      {"name": "Leaf", "position": [0, 1, 1], "components": [{"class": "BoxCollider", "fields": {"size": [0.1, 2, 2]}}]}]}]}]})";
}

TEST(AnimatorPose, ChildPathThroughATransitionHeldOpen) {
  support::WorldFixture f;
  f.open(leaf_scene(kLeafDoor));
  auto& animator = f.component<Animator>("Door");
  auto& leaf = f.object("Door/Hinge/Leaf").transform();
  f.world().step_frames(3);
  EXPECT_TRUE(same_turn(leaf.local_rotation(), platform::identity_rotation()));
  animator.set_bool("open", true);
  // The frame after the blend began already shows the opening's pose.
  f.world().step_frames(2);
  ASSERT_TRUE(animator.in_transition(0));
  const float early = platform::euler_angles(leaf.local_rotation()).y;
  EXPECT_LT(early, 360.0f - 0.5f);
  EXPECT_GT(early, 360.0f - 5.0f);
  f.world().step_frames(100);
  EXPECT_EQ(animator.current_state_name(0), "Open");
  EXPECT_TRUE(same_turn(leaf.local_rotation(), platform::euler({0, -90, 0})));
  EXPECT_TRUE(near(leaf.local_position(), {-1, 1, 0}));
}

TEST(AnimatorPose, WithoutPosesTheTransformIsTheGamesAndAMissingPathIsLoggedOnce) {
  support::WorldFixture f;
  // An old controller: states, events and transitions only.
  const std::string old = R"({"format": 1, "parameters": {"open": false}, "layers": [{"states": [
    {"name": "Closed", "loop": true, "transitions": [{"to": "Opening", "when": [{"parameter": "open", "is": true}]}]},
    {"name": "Opening", "length": 0.2, "transitions": [{"to": "Closed", "atEnd": true}]}]}]})";
  f.open(R"({"format": 1, "objects": [
    {"name": "Old", "components": [{"class": "Animator", "fields": {"controller": )" +
         old + R"(}}]},
    {"name": "Lost", "components": [{"class": "Animator", "fields": {"controller": )" +
         one_state(R"("loop": true, "pose": {"path": "Lid", "rotate_x": [0, 90]})") + "}}]}]}");
  auto& moved = f.object("Old").transform();
  moved.set_local_position({3, 0, 0});
  f.component<Animator>("Old").set_bool("open", true);
  f.world().step_frames(30);
  EXPECT_TRUE(near(moved.local_position(), {3, 0, 0}));
  EXPECT_TRUE(same_turn(moved.local_rotation(), platform::identity_rotation()));
  int lines = 0;
  for (const auto& line : f.log_lines())
    lines += line.find("poses 'Lid', which is not below the object") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

// A ray across the doorway meets the leaf while it is shut, and passes once
// the leaf has swung open; the swung leaf is met where it now stands.
TEST(AnimatorPose, CollidersFollowTheirPosedObjects) {
  support::WorldFixture f;
  f.open(leaf_scene(kLeafDoor));
  auto& physics = platform::physics();
  f.world().step_frames(2);
  const Vec3 across_origin{-3, 1, 0};
  const Vec3 across{1, 0, 0};
  platform::RaycastHit hit;
  ASSERT_TRUE(physics.raycast(across_origin, across, 6, &hit));
  EXPECT_EQ(hit.object, &f.object("Door/Hinge/Leaf"));
  f.component<Animator>("Door").set_bool("open", true);
  f.world().step_frames(80);
  EXPECT_FALSE(physics.raycast(across_origin, across, 6, &hit));
  // The open leaf spans x -2..0 along z = -1.
  ASSERT_TRUE(physics.raycast({-1, 1, -3}, {0, 0, 1}, 6, &hit));
  EXPECT_EQ(hit.object, &f.object("Door/Hinge/Leaf"));
  EXPECT_NEAR(hit.point.z, -1.05f, 1e-3f);
}

}  // namespace
