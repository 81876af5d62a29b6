// The tween service: easings, speed, ping-pong, scaled time and ending with the object.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/game_object.h"
#include "platform/services.h"
#include "platform/transform.h"
#include "platform/tweens.h"
#include "support/world_fixture.h"

namespace {

using platform::Ease;

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

TEST(Ease, KnownPoints) {
  const EaseCase cases[] = {
      {Ease::linear, 0.0f, 0.0f},
      {Ease::linear, 0.3f, 0.3f},
      {Ease::linear, 1.0f, 1.0f},
      {Ease::in_out_exponential, 0.0f, 0.0f},
      {Ease::in_out_exponential, 0.25f, 0.015625f},  // 2^(20t - 10) / 2
      {Ease::in_out_exponential, 0.5f, 0.5f},
      {Ease::in_out_exponential, 0.75f, 0.984375f},
      {Ease::in_out_exponential, 1.0f, 1.0f},
      {Ease::in_out_back, 0.0f, 0.0f},
      {Ease::in_out_back, 0.1f, -0.0375186f},  // dips back before it starts
      {Ease::in_out_back, 0.25f, -0.0996818f},
      {Ease::in_out_back, 0.5f, 0.5f},
      {Ease::in_out_back, 0.75f, 1.0996818f},  // overshoots before it settles
      {Ease::in_out_back, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(c.ease) << " at " << c.t);
    EXPECT_NEAR(platform::ease(c.ease, c.t), c.expected, 1e-5f);
  }
}

constexpr const char* kScene = R"({"format": 1, "objects": [
  {"name": "Hazard", "position": [0, 1, 2]},
  {"name": "Other", "position": [0, 0, 0]}
]})";

class Tweens : public ::testing::Test {
 protected:
  void SetUp() override { f.open(kScene); }
  platform::Transform& hazard() { return f.object("Hazard").transform(); }
  // 0.02 s frames: n frames are n * 0.02 s of scaled time at time scale 1.
  void frames(int n) { f.world().step_frames(static_cast<std::uint64_t>(n)); }
  support::WorldFixture f;
};

TEST_F(Tweens, MoveLocalYFollowsItsEasingAndStops) {
  platform::tweens().move_local_y(f.object("Hazard"), 3.0f, 2.0f).set_ease(Ease::in_out_exponential);
  frames(25);  // a quarter of the time
  EXPECT_NEAR(hazard().local_position().y, 1.0f + 2.0f * 0.015625f, 1e-3f);
  frames(25);
  EXPECT_NEAR(hazard().local_position().y, 2.0f, 1e-3f);
  frames(25);
  EXPECT_NEAR(hazard().local_position().y, 1.0f + 2.0f * 0.984375f, 1e-3f);
  frames(50);
  EXPECT_NEAR(hazard().local_position().y, 3.0f, 1e-5f);
  EXPECT_EQ(hazard().local_position().z, 2.0f);  // the other axes stay
  EXPECT_EQ(platform::tweens().count(), 0u);
}

// The speed replaces the duration: 1.2 units at 5 units a second take 0.24 s
// each way, whatever duration the tween was made with.
TEST_F(Tweens, SpeedSetsTheDurationFromTheDistanceAndPingPongLoopsForGood) {
  auto tween = platform::tweens().move_local_y(f.object("Hazard"), -0.2f, 1.0f);
  tween.set_speed(5.0f).set_loop_ping_pong();
  frames(12);  // 0.24 s: at the far end
  EXPECT_NEAR(hazard().local_position().y, -0.2f, 1e-4f);
  frames(6);  // half way back
  EXPECT_NEAR(hazard().local_position().y, 0.4f, 1e-4f);
  frames(6);  // back at the start
  EXPECT_NEAR(hazard().local_position().y, 1.0f, 1e-4f);
  frames(500 * 12);  // 500 round trips later it still runs, at the far end again
  EXPECT_NEAR(hazard().local_position().y, 1.0f, 1e-3f);
  frames(12);
  EXPECT_NEAR(hazard().local_position().y, -0.2f, 1e-3f);
  EXPECT_TRUE(tween.active());
}

TEST_F(Tweens, RotationGoesThereAndBackAndAddsToOtherTurns) {
  platform::tweens().rotate_around(f.object("Hazard"), {0, 1, 0}, 90.0f, 1.0f).set_loop_ping_pong();
  platform::tweens().move_local_z(f.object("Hazard"), 4.0f, 1.0f).set_loop_ping_pong();
  frames(25);  // half way there
  EXPECT_NEAR(platform::euler_angles(hazard().local_rotation()).y, 45.0f, 1e-2f);
  // A spin by other code in between is kept: the tween turns on top of it.
  hazard().set_local_rotation(hazard().local_rotation() * platform::angle_axis(10.0f, {0, 1, 0}));
  frames(25);
  EXPECT_NEAR(platform::euler_angles(hazard().local_rotation()).y, 100.0f, 1e-2f);
  frames(50);  // 1 s of return: the tween's share is back to 0
  EXPECT_NEAR(platform::euler_angles(hazard().local_rotation()).y, 10.0f, 1e-2f);
  EXPECT_NEAR(hazard().local_position().z, 2.0f, 1e-3f);  // two tweens on one object
}

TEST_F(Tweens, CountedRoundTripsEndBackAtTheStart) {
  auto tween = platform::tweens().move_local_y(f.object("Hazard"), 2.0f, 0.2f);
  tween.set_loop_ping_pong(2);
  frames(30);  // 0.6 s: the far end of the second trip
  EXPECT_NEAR(hazard().local_position().y, 2.0f, 1e-4f);
  EXPECT_TRUE(tween.active());
  frames(11);
  EXPECT_EQ(hazard().local_position().y, 1.0f);
  EXPECT_FALSE(tween.active());
}

TEST_F(Tweens, CountScaledTime) {
  platform::tweens().move_local_y(f.object("Hazard"), 2.0f, 1.0f);
  platform::clock().set_time_scale(0.0f);
  frames(100);
  EXPECT_NEAR(hazard().local_position().y, 1.0f, 1e-6f);
  platform::clock().set_time_scale(0.5f);
  frames(50);  // 0.5 s of scaled time
  EXPECT_NEAR(hazard().local_position().y, 1.5f, 1e-3f);
}

TEST_F(Tweens, EndWithTheirObject) {
  auto doomed = platform::tweens().move_local_y(f.object("Hazard"), 2.0f, 1.0f);
  doomed.set_loop_ping_pong();
  auto other = platform::tweens().move_local_y(f.object("Other"), 2.0f, 1.0f);
  other.set_loop_ping_pong();
  frames(5);
  platform::destroy(f.object("Hazard"));
  frames(2);
  EXPECT_FALSE(doomed.active());
  EXPECT_TRUE(other.active());
  EXPECT_EQ(platform::tweens().count(), 1u);
  platform::tweens().cancel(f.object("Other"));
  const float y = f.object("Other").transform().local_position().y;
  frames(5);
  EXPECT_EQ(f.object("Other").transform().local_position().y, y);
  EXPECT_FALSE(other.active());
}

TEST_F(Tweens, NonFiniteTargetsAndZeroAxesAreRefusedWithALogLine) {
  const float nan = std::nanf("");
  EXPECT_FALSE(platform::tweens().move_local_y(f.object("Hazard"), nan, 1.0f).set_loop_ping_pong().active());
  EXPECT_FALSE(platform::tweens().rotate_around(f.object("Hazard"), {0, 0, 0}, 90.0f, 1.0f).active());
  EXPECT_FALSE(platform::tweens().rotate_around(f.object("Hazard"), {0, nan, 0}, 90.0f, 1.0f).active());
  frames(5);
  EXPECT_EQ(hazard().local_position().y, 1.0f);
  EXPECT_EQ(hazard().local_rotation(), platform::identity_rotation());
  EXPECT_EQ(f.log_count("tween on 'Hazard' refused"), 3u);
}

TEST_F(Tweens, ZeroDistanceWithASpeedStaysPutInsteadOfDividingByZero) {
  auto tween = platform::tweens().move_local_y(f.object("Hazard"), 1.0f, 1.0f);
  tween.set_speed(5.0f).set_loop_ping_pong();
  frames(3);
  EXPECT_EQ(hazard().local_position().y, 1.0f);
  EXPECT_FALSE(std::isnan(hazard().local_position().y));
}

}  // namespace
