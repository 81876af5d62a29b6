// The first-person controller: walking from the virtual axes, jumping only
// when grounded, the look component called by name, stopping when disabled
// and leaving a kinematic body alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/first_person_controller.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "support/world_fixture.h"

namespace {

using platform::Vec3;

/// Stands in for the game's look component: yaws its own object by
/// `yawPerLook` degrees at each look step and notes the calls.
class TestLook : public platform::Component {
 public:
  // Zero by default, so the turn in LookRotation is the identity and the heading stays as a test
  // set it.
  float yawPerLook = 0.0f;
  // Entries are the operation name, a space and the camera object's name, in call order, so tests
  // can check both how often a call came and what it was given.
  std::vector<std::string> calls;

  // A null camera is noted as "none" instead of being dereferenced, so a missing camera shows up
  // as a wrong entry.
  void Init(platform::GameObject* camera) { calls.push_back("Init " + (camera ? camera->name() : "none")); }
  void LookRotation(platform::GameObject* camera) {
    calls.push_back("LookRotation " + (camera ? camera->name() : "none"));
    // Multiplied on the right, the yaw is about the object's own up axis and adds to the turns
    // made before.
    transform().set_local_rotation(transform().local_rotation() * platform::angle_axis(yawPerLook, platform::axis::up));
  }
  // The controller is given only the class name as a string, so the two operations must be
  // registered under exactly the names it calls.
  static void describe(platform::ClassBuilder<TestLook>& c) {
    c.field("yawPerLook", &TestLook::yawPerLook)
        .operation("Init", &TestLook::Init)
        .operation("LookRotation", &TestLook::LookRotation);
  }
};

// The floor's centre is at -0.5 and it is 1 thick, so its top is at y = 0. The capsule is 2 high,
// so the player rests with its centre at y = 1, the height the jump test measures from.
constexpr const char* scene = R"({"format": 1, "objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"class": "BoxCollider", "fields": {"size": [200, 1, 200]}}]},
  {"name": "Player", "tag": "Player", "position": [0, 1, 0], "components": [
    {"class": "Rigidbody", "fields": {"freezeRotation": true}},
    {"class": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2}},
    {"class": "TestLook"},
    {"class": "FirstPersonController", "fields": {"lookClass": "TestLook"}}],
   "children": [{"name": "Eyes", "position": [0, 0.6, 0], "components": [{"class": "Camera"}]}]}
]})";

// Each test gets a new fixture and thus a new world, with the player already standing on the
// floor.
class FirstPersonControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the scene is opened, as the scene names this class.
    support::WorldFixture::register_class<TestLook>("TestLook");
    f.open(scene);
    f.world().step_seconds(0.2);  // settle on the floor
  }
  platform::GameObject& player() { return f.object("Player"); }
  platform::Rigidbody& body() { return f.component<platform::Rigidbody>("Player"); }
  platform::FirstPersonController& controller() { return f.component<platform::FirstPersonController>("Player"); }
  TestLook& look() { return f.component<TestLook>("Player"); }
  // The values hold until set again, so one call keeps the player walking through all the steps
  // that follow.
  void axes(float h, float v) {
    f.world().input().set_axis("Horizontal", h);
    f.world().input().set_axis("Vertical", v);
  }
  support::WorldFixture f;
};

TEST_F(FirstPersonControllerTest, WalksTheMeasuredDistanceForTheAxesAndTime) {
  struct Case {
    float h, v;
    Vec3 per_second;  // expected displacement in one second
  };
  // Full axes give 8 forward, 4 backward and 4 sideways. For (1, 1) the input is first scaled to
  // length 1, giving about 2.83 sideways and 5.66 forward, while the half axis stays at half
  // speed.
  const Case cases[] = {
      {0, 1, {0, 0, 8}},
      {0, -1, {0, 0, -4}},
      {1, 0, {4, 0, 0}},
      {-1, 0, {-4, 0, 0}},
      {1, 1, {4 * 0.70711f, 0, 8 * 0.70711f}},  // a diagonal is no faster than its axes
      {0, 0.5f, {0, 0, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(controller().grounded());
    axes(c.h, c.v);
    // The player isn't put back between cases, so each distance is measured from where the last
    // one ended.
    const Vec3 start = player().transform().position();
    f.world().step_seconds(1);
    const Vec3 moved = player().transform().position() - start;
    EXPECT_NEAR(moved.x, c.per_second.x, 0.25f) << c.h << ", " << c.v;
    EXPECT_NEAR(moved.z, c.per_second.z, 0.25f) << c.h << ", " << c.v;
    EXPECT_NEAR(moved.y, 0.0f, 0.02f) << c.h << ", " << c.v;
    // Letting go and waiting brings the player to rest, so that one case's speed doesn't count in
    // the next.
    axes(0, 0);
    f.world().step_seconds(0.2);
  }
}

TEST_F(FirstPersonControllerTest, WalksAlongItsHeading) {
  player().transform().set_rotation(platform::angle_axis(90, platform::axis::up));
  axes(0, 1);
  const Vec3 start = player().transform().position();
  f.world().step_seconds(1);
  const Vec3 moved = player().transform().position() - start;
  const Vec3 heading = platform::rotate(platform::angle_axis(90, platform::axis::up), platform::axis::forward);
  // Comparing whole vectors also catches drift to the side or in height.
  EXPECT_NEAR(glm::length(moved - heading * 8.0f), 0.0f, 0.3f);
}

TEST_F(FirstPersonControllerTest, JumpsOnlyWhenGroundedAndOncePerPress) {
  f.world().input().set_button("Jump", true);
  f.world().step_seconds(0.1);
  EXPECT_GT(player().transform().position().y, 1.2f) << "it took off";
  EXPECT_FALSE(controller().grounded());
  // Pressed again in the air: no second jump.
  f.world().input().set_button("Jump", false);
  // One step with the button up is needed for the next line to count as a new press.
  f.world().step();
  f.world().input().set_button("Jump", true);
  f.world().step_seconds(0.1);
  EXPECT_LT(body().velocity.y, 4.0f);
  // Holding the button after landing does not jump again.
  f.world().step_seconds(1.5);
  // The button has been down since the press in the air, so standing here at rest height shows
  // that holding it doesn't repeat the jump.
  EXPECT_TRUE(controller().grounded());
  EXPECT_NEAR(player().transform().position().y, 1.0f, 0.05f);
  // A new press on the ground does.
  f.world().input().set_button("Jump", false);
  f.world().step();
  f.world().input().set_button("Jump", true);
  f.world().step_seconds(0.1);
  EXPECT_GT(player().transform().position().y, 1.2f);
}

TEST_F(FirstPersonControllerTest, CallsTheLookByNameWithItsCamera) {
  ASSERT_FALSE(look().calls.empty());
  EXPECT_EQ(look().calls.front(), "Init Eyes");
  EXPECT_EQ(std::count(look().calls.begin(), look().calls.end(), "Init Eyes"), 1);
  const auto looks = [&] { return std::count(look().calls.begin(), look().calls.end(), "LookRotation Eyes"); };
  // Setup has already run frames with looks in them, so only the increase is compared.
  const auto before = looks();
  f.world().step_frames(3);
  EXPECT_EQ(looks(), before + 3);
  f.world().clock().set_time_scale(0);
  f.world().step_frames(3);
  EXPECT_EQ(looks(), before + 3) << "no look while the time scale is 0";
}

TEST_F(FirstPersonControllerTest, TurningTheViewTurnsTheRunningVelocity) {
  axes(0, 1);
  f.world().step_seconds(0.5);
  EXPECT_NEAR(body().velocity.z, 8.0f, 0.2f);
  // A quarter turn in a single step takes the velocity from 8 along z to 8 along x, so the speed
  // must be carried over to the new heading, not built up again.
  look().yawPerLook = 90;
  f.world().step();
  look().yawPerLook = 0;
  EXPECT_NEAR(body().velocity.x, 8.0f, 0.3f);
  EXPECT_NEAR(body().velocity.z, 0.0f, 0.3f);
}

TEST_F(FirstPersonControllerTest, DisabledItNeitherWalksNorLooks) {
  axes(0, 1);
  f.world().step_seconds(0.5);
  controller().set_enabled(false);
  // No step has run since the disabling, so the call itself must have cleared the horizontal
  // velocity.
  EXPECT_EQ(body().velocity.x, 0.0f);
  EXPECT_EQ(body().velocity.z, 0.0f);
  const auto calls = look().calls.size();
  const Vec3 at = player().transform().position();
  f.world().step_seconds(1);
  EXPECT_NEAR(glm::length(player().transform().position() - at), 0.0f, 0.02f);
  EXPECT_EQ(look().calls.size(), calls);
  controller().set_enabled(true);
  f.world().step_seconds(1);
  // The forward axis is still held from the start, so enabling alone resumes the walk: nearly 8 in
  // the second, less a little for starting up.
  EXPECT_GT(player().transform().position().z, at.z + 7);
}

TEST_F(FirstPersonControllerTest, LeavesAKinematicBodyWhereItIs) {
  body().isKinematic = true;
  axes(1, 1);
  f.world().input().set_button("Jump", true);
  const Vec3 at = player().transform().position();
  f.world().step_seconds(1);
  // Compared exactly, since even a slight push from the walk or the jump would be wrong.
  EXPECT_EQ(player().transform().position(), at);
}

TEST_F(FirstPersonControllerTest, WithoutItsLookItLogsAndTheFrameGoesOn) {
  support::WorldFixture w;
  w.open(R"({"format": 1, "objects": [{"name": "P", "components": [
    {"class": "Rigidbody"}, {"class": "CapsuleCollider"}, {"class": "FirstPersonController"}]}]})");
  w.world().step_frames(5);
  // The scene sets no lookClass, so the message carries the default name.
  EXPECT_EQ(w.log_count("no MouseLook on 'P' to look with"), 1u);
  EXPECT_EQ(w.log_lines().size(), 1u) << "logged once, not every frame";
}

}  // namespace
