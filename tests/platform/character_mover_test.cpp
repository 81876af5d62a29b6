// The character mover: turning toward the motion, the forward amount it
// writes, and when it moves the object itself.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/animator.h"
#include "platform/character_mover.h"
#include "support/world_fixture.h"

namespace {

using platform::CharacterMover;
using platform::Vec3;

// Three objects exercise the mover's different surroundings: an animator with the float it writes,
// an animator without it, and a navigation agent with no animator. Tests open this scene, step the
// world once and then call move with a velocity. Turning, the animator parameter and the object's
// own movement all happen inside that call, so results can be read straight after it. With an
// agent on the object, the mover leaves the position alone.
constexpr const char* walker_scene = R"({"format": 1, "name": "Yard", "objects": [
  {"name": "Walker", "components": [{"class": "Animator", "fields": {"parameters": {"Forward": 0.0}}},
                                    {"class": "CharacterMover"}]},
  {"name": "Mute", "components": [{"class": "Animator", "fields": {"parameters": {"Speed": 0.0}}},
                                  {"class": "CharacterMover"}]},
  {"name": "Carried", "components": [{"class": "NavigationAgent"}, {"class": "CharacterMover"}]}]})";

// Heading in degrees, 0 along +z and positive toward +x, so facing +x gives 90. The result lies
// between -180 and 180.
float yaw_of(const platform::GameObject& o) {
  const Vec3 f = o.transform().forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

TEST(CharacterMover, TurnsTowardTheMotionAndWritesHowMuchOfItLiesAhead) {
  // One frame of 0.02 s from facing +z; turn rates 180 (on the spot) to 360 (at full run) degrees/s.
  const struct {
    const char* what;
    Vec3 velocity;
    float forward;
    float yaw;
    Vec3 moved;
  } cases[] = {
      {"walk ahead", {0, 0, 0.5f}, 0.5f, 0.0f, {0, 0, 0.01f}},
      {"run ahead", {0, 0, 1}, 1.0f, 0.0f, {0, 0, 0.02f}},
      {"faster than a run", {0, 0, 3}, 1.0f, 0.0f, {0, 0, 0.06f}},
      {"to the right", {2, 0, 0}, 0.0f, 3.6f, {0.04f, 0, 0}},
      {"to the left", {-2, 0, 0}, 0.0f, -3.6f, {-0.04f, 0, 0}},
      {"backward", {0, 0, -1}, -1.0f, 3.6f, {0, 0, -0.02f}},
      {"up only", {0, 5, 0}, 0.0f, 0.0f, {0, 0, 0}},
      {"standing", {0, 0, 0}, 0.0f, 0.0f, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::WorldFixture f;
    f.open(walker_scene);
    f.world().step();
    auto& mover = f.component<CharacterMover>("Walker");
    mover.move(c.velocity, false, false);
    EXPECT_NEAR(mover.forwardAmount, c.forward, 1e-4f);
    EXPECT_NEAR(f.component<platform::Animator>("Walker").get_float("Forward"), c.forward, 1e-4f);
    EXPECT_NEAR(std::abs(yaw_of(f.object("Walker"))), std::abs(c.yaw), 1e-3f);
    // The check above compares sizes only, so the sign is tested here by the product. A yaw of 0
    // has no side to test.
    if (c.yaw != 0.0f) {
      EXPECT_GT(yaw_of(f.object("Walker")) * c.yaw, 0.0f) << "turned the wrong way";
    }
    const Vec3 p = f.object("Walker").transform().position();
    EXPECT_NEAR(p.x, c.moved.x, 1e-5f);
    EXPECT_NEAR(p.y, c.moved.y, 1e-5f);
    EXPECT_NEAR(p.z, c.moved.z, 1e-5f);
  }
}

TEST(CharacterMover, ComesRoundAndThenWalksStraight) {
  support::WorldFixture f;
  f.open(walker_scene);
  f.world().step();
  auto& mover = f.component<CharacterMover>("Walker");
  // At no less than 3.6 degrees a frame, the quarter turn takes at most 25 frames, and the rest
  // are walked straight ahead. Jump is asked for in frame 3 alone.
  for (int frame = 0; frame < 100; ++frame) {
    mover.move({1, 0, 0}, true, frame == 3);
    f.world().step();
  }
  EXPECT_NEAR(yaw_of(f.object("Walker")), 90.0f, 1e-3f);
  EXPECT_NEAR(mover.forwardAmount, 1.0f, 1e-4f);
  EXPECT_TRUE(mover.crouching);
  EXPECT_FALSE(mover.jumping);  // the flags are the last call's
}

TEST(CharacterMover, LeavesTheMovingToAnAgentAndTellsOnceOfAMissingParameter) {
  support::WorldFixture f;
  f.open(walker_scene);
  f.world().step();
  for (int frame = 0; frame < 5; ++frame) {
    f.component<CharacterMover>("Carried").move({0, 0, 1}, false, false);
    f.component<CharacterMover>("Mute").move({0, 0, 1}, false, false);
    f.world().step();
  }
  EXPECT_NEAR(f.object("Carried").transform().position().z, 0.0f, 1e-6f);
  // Without the parameter the object still walks: five calls of 0.02 s at speed 1 make 0.1.
  EXPECT_NEAR(f.object("Mute").transform().position().z, 0.1f, 1e-5f);
  EXPECT_EQ(f.log_count("CharacterMover on 'Mute': the animator has no float 'Forward'"), 1u);
  // The mover reports the missing float itself, once in five calls, and the animator's own
  // complaint never appears.
  EXPECT_EQ(f.log_count("parameter 'Forward' does not exist"), 0u);
  // A velocity holding NaN is refused with a log line before it can reach the position, where it
  // would spread to later moves.
  f.component<CharacterMover>("Walker").move({NAN, 0, 1}, false, false);
  EXPECT_EQ(f.log_count("velocity is not a number"), 1u);
  EXPECT_TRUE(std::isfinite(f.object("Walker").transform().position().x));
}

}  // namespace
