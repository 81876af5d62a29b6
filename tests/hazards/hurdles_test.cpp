// The hazards' motions: the swings of 360, 90 and 80 degrees there and back
// in 10 s without end, the two in-out back swings, the slides at their speed,
// and the blades' steady spins on top.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "app/game_components.h"
#include "platform/math.h"
#include "platform/transform.h"
#include "platform/tweens.h"
#include "support/world_fixture.h"

namespace {

using nlohmann::json;
using platform::Ease;
using platform::Vec3;

constexpr const char* names[] = {"hurdle01",    "hurdle02_1", "hurdle02_2", "hurdle03", "hurdle04", "hurdle05",
                                 "hurdle05_02", "hurdle06",   "hurdle06_1", "hurdle07", "door1",    "hurdle08"};

json hazard_scene() {
  json hazards = json::array();
  json fields = json::object();
  for (const char* n : names) {
    json o = {{"name", n}, {"position", {0.0, 1.0, 0.0}}};
    if (std::string(n) == "hurdle05" || std::string(n) == "hurdle05_02") o["children"] = {{{"name", "Blade"}}};
    hazards.push_back(o);
    fields[n] = std::string("Hazards/") + n;
  }
  json manager = {{"name", "Manager"}, {"components", {{{"class", "HurdlesManager"}, {"fields", fields}}}}};
  return {{"format", 1}, {"objects", {{{"name", "Hazards"}, {"children", hazards}}, manager}}};
}

class Hurdles : public ::testing::Test {
 protected:
  void SetUp() override {
    app::register_all_components();
    f.open(hazard_scene().dump());
  }
  /// Runs frames from the manager's first one (its start, when the tweens are
  /// made) until `seconds` of tween time have passed: 0.02 s frames, the last
  /// one shortened to land on the time asked.
  void run_until(double seconds) {
    while (seconds - now_ > 1e-9) {
      const double frame = std::min(0.02, seconds - now_);
      f.world().set_frame_time(frame);
      f.world().step();
      now_ += frame;
    }
    f.world().set_frame_time(0.02);
  }
  platform::Transform& hazard(const std::string& name) { return f.object("Hazards/" + name).transform(); }
  support::WorldFixture f;
  double now_ = 0.0;
};

// Whether two rotations turn the same way (q and -q are one rotation).
::testing::AssertionResult same_turn(platform::Quat a, platform::Quat b) {
  const float d = std::fabs(glm::dot(a, b));
  if (d > 0.99999f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "off by " << glm::degrees(2.0f * std::acos(std::fmin(d, 1.0f))) << " degrees";
}

struct SwingCase {
  const char* hazard;
  Vec3 axis;
  float degrees;
  Ease ease;
  friend void PrintTo(const SwingCase& c, std::ostream* os) { *os << c.hazard; }
};

class Swing : public Hurdles, public ::testing::WithParamInterface<SwingCase> {
 protected:
  platform::Quat turned(float fraction) const {
    return platform::angle_axis(fraction * GetParam().degrees, GetParam().axis);
  }
};

TEST_P(Swing, GoesThereInFiveSecondsBackInTenAndRepeatsWithoutEnd) {
  const SwingCase& c = GetParam();
  // A quarter of the way out tells the easings apart: the in-out back swing
  // first dips the other way, the default one is a quarter along.
  run_until(1.25);
  EXPECT_TRUE(same_turn(hazard(c.hazard).local_rotation(), turned(platform::ease(c.ease, 0.25f))));
  run_until(5.0);
  EXPECT_TRUE(same_turn(hazard(c.hazard).local_rotation(), turned(1.0f)));
  run_until(7.5);
  EXPECT_TRUE(same_turn(hazard(c.hazard).local_rotation(), turned(0.5f)));
  run_until(10.0);
  EXPECT_TRUE(same_turn(hazard(c.hazard).local_rotation(), turned(0.0f)));
  run_until(100.0 + 5.0);  // ten round trips on, still swinging
  EXPECT_TRUE(same_turn(hazard(c.hazard).local_rotation(), turned(1.0f)));
  run_until(100.0 + 8.75);  // on the way back: the in-out back swing overshoots its start
  EXPECT_TRUE(same_turn(hazard(c.hazard).local_rotation(), turned(platform::ease(c.ease, 0.25f))));
}

INSTANTIATE_TEST_SUITE_P(Hazards, Swing,
                         ::testing::Values(SwingCase{"hurdle02_1", {0, 1, 0}, 360, Ease::linear},
                                           SwingCase{"hurdle08", {0, 1, 0}, 360, Ease::linear},
                                           SwingCase{"hurdle02_2", {0, 1, 0}, 360, Ease::linear},
                                           SwingCase{"hurdle05", {0, 0, -1}, -90, Ease::linear},
                                           SwingCase{"hurdle05_02", {0, 0, -1}, 90, Ease::linear},
                                           SwingCase{"hurdle06", {0, 1, 0}, -80, Ease::in_out_back},
                                           SwingCase{"hurdle06_1", {0, 1, 0}, -80, Ease::in_out_back}),
                         [](const auto& p) { return std::string(p.param.hazard); });

struct SlideCase {
  const char* hazard;
  int axis;  // 1: local y, 2: local z
  float from;
  float to;
  double leg;  // seconds one way: the distance over the speed
  friend void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.hazard; }
};

class Slide : public Hurdles, public ::testing::WithParamInterface<SlideCase> {
 protected:
  float along() { return hazard(GetParam().hazard).local_position()[GetParam().axis]; }
  float at(float fraction) const { return GetParam().from + (GetParam().to - GetParam().from) * fraction; }
};

// Sampled where the in-out exponential curve is smooth: it jumps by 2^-11 of
// the way at both ends.
TEST_P(Slide, TakesItsDistanceOverItsSpeedEachWayAndRepeatsWithoutEnd) {
  const SlideCase& c = GetParam();
  const float tolerance = 1e-4f;
  run_until(c.leg / 4);
  EXPECT_NEAR(along(), at(platform::ease(Ease::in_out_exponential, 0.25f)), tolerance);
  run_until(c.leg * 3 / 4);
  EXPECT_NEAR(along(), at(platform::ease(Ease::in_out_exponential, 0.75f)), tolerance);
  run_until(c.leg * 5 / 4);  // on the way back
  EXPECT_NEAR(along(), at(platform::ease(Ease::in_out_exponential, 0.75f)), tolerance);
  run_until(c.leg * 9 / 4);  // out again
  EXPECT_NEAR(along(), at(platform::ease(Ease::in_out_exponential, 0.25f)), tolerance);
  run_until(c.leg * (40 + 3.0 / 4));  // twenty round trips on, still going
  EXPECT_NEAR(along(), at(platform::ease(Ease::in_out_exponential, 0.75f)), tolerance);
}

// Every hazard starts at local (0, 1, 0).
INSTANTIATE_TEST_SUITE_P(Hazards, Slide,
                         ::testing::Values(SlideCase{"hurdle01", 1, 1.0f, -0.2f, 1.2 / 5},
                                           SlideCase{"hurdle02_1", 2, 0.0f, 0.3f, 0.3 / 0.5},
                                           SlideCase{"hurdle02_2", 2, 0.0f, -0.5f, 0.5 / 0.5},
                                           SlideCase{"hurdle03", 1, 1.0f, 5.0f, 4.0 / 5},
                                           SlideCase{"hurdle04", 1, 1.0f, 0.725f, 0.275 / 0.1},
                                           SlideCase{"hurdle07", 1, 1.0f, 3.0f, 2.0 / 2}),
                         [](const auto& p) { return std::string(p.param.hazard); });

TEST_F(Hurdles, BladesSpinThreeHundredDegreesASecondOnTopOfTheSwings) {
  run_until(0.5);  // 25 frames
  // The first blade was also turned once by 200 x the start frame's 0.02 s.
  EXPECT_TRUE(same_turn(f.object("Hazards/hurdle05/Blade").transform().local_rotation(),
                        platform::angle_axis(4.0f + 150.0f, platform::axis::right)));
  EXPECT_TRUE(same_turn(f.object("Hazards/hurdle05_02/Blade").transform().local_rotation(),
                        platform::angle_axis(150.0f, platform::axis::right)));
  // hurdle07 only rises; its turn is the spin about its own Z.
  EXPECT_TRUE(same_turn(hazard("hurdle07").local_rotation(), platform::angle_axis(150.0f, platform::axis::forward)));
}

TEST_F(Hurdles, NothingMovesWhileTimeIsFrozen) {
  run_until(1.0);
  const platform::Quat blade = f.object("Hazards/hurdle05/Blade").transform().local_rotation();
  const platform::Quat swing = hazard("hurdle06").local_rotation();
  const Vec3 slide = hazard("hurdle03").local_position();
  f.world().clock().set_time_scale(0.0f);
  f.world().step_frames(50);
  EXPECT_EQ(f.object("Hazards/hurdle05/Blade").transform().local_rotation(), blade);
  EXPECT_EQ(hazard("hurdle06").local_rotation(), swing);
  EXPECT_EQ(hazard("hurdle03").local_position(), slide);
}

TEST(HurdlesMissing, AMissingHazardIsLoggedByNameAndStopsTheRestOfTheSetUp) {
  app::register_all_components();
  support::WorldFixture f;
  json scene = hazard_scene();
  scene["objects"][1]["components"][0]["fields"]["hurdle03"] = nullptr;
  f.open(scene.dump());
  f.world().step();
  EXPECT_EQ(f.log_count("HurdlesManager.hurdle03 is none"), 1u);
  EXPECT_EQ(platform::tweens().count(), 6u);  // the six made before it
}

}  // namespace
