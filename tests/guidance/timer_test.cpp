// The level timer: countdown length per level, the display, the three
// phases on the enemy's animator, the red text, and the one-shot chase at 0.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "enemy/EnemySightNew.h"
#include "enemy/MyTimer.h"
#include "flow/GameManager.h"
#include "guidance/guidance_fixture.h"
#include "platform/animator.h"
#include "platform/widgets.h"

namespace {

using game::GameManager;
using game::MyTimer;
using guidance_test::GuidanceWorld;

// Compared exactly with the text's colour, so the timer must set these very values.
const platform::Color red{1, 0, 0, 1};
const platform::Color white{1, 1, 1, 1};

// The display --------------------------------------------------------------------------

struct DisplayCase {
  float seconds;
  const char* shown;
  friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.seconds << " s"; }
};

class CountdownDisplay : public ::testing::TestWithParam<DisplayCase> {};

// Rounding comes before the split into minutes and seconds: 119.98 becomes 120 and then 2:0, where
// splitting first would leave 59.98 seconds to round up to 60. Seconds are not padded, so 65 reads
// 1:5.
TEST_P(CountdownDisplay, ReadsAsAClockRoundedOnceToWholeSeconds) {
  // The longest case, 16666666:40, takes 11 characters and a terminator.
  char buffer[16];
  EXPECT_EQ(game::countdown_display(GetParam().seconds, buffer), GetParam().shown);
}

// Negative times read as zero. The last case shows an upper bound: 16666666 minutes and 40 seconds
// are 1,000,000,000 seconds, not the 1e12 passed in.
INSTANTIATE_TEST_SUITE_P(Times, CountdownDisplay,
                         ::testing::Values(DisplayCase{120.0f, "2:0"}, DisplayCase{119.98f, "2:0"},  // not "1:60"
                                           DisplayCase{119.4f, "1:59"}, DisplayCase{80.0f, "1:20"},
                                           DisplayCase{65.0f, "1:5"}, DisplayCase{60.4f, "1:0"},
                                           DisplayCase{59.6f, "1:0"},  // not "0:60"
                                           DisplayCase{59.4f, "0:59"}, DisplayCase{30.0f, "0:30"},
                                           DisplayCase{9.5f, "0:10"}, DisplayCase{0.6f, "0:1"},
                                           DisplayCase{0.4f, "0:0"}, DisplayCase{-3.0f, "0:0"},
                                           DisplayCase{5999.0f, "99:59"}, DisplayCase{36000.0f, "600:0"},
                                           DisplayCase{1e12f, "16666666:40"}));

// The timer on the in-level fixture ----------------------------------------------------------

struct TimerFixture {
  GuidanceWorld g;
  // This first frame runs before start() switches the timer on, so a test can still change the
  // stored level in between.
  explicit TimerFixture(int level) : g(level) { g.world().step(); }
  MyTimer& timer() { return g.object("World/Timer").need_component<MyTimer>(); }
  platform::Text& text() { return g.object("World/Timer").need_component<platform::Text>(); }
  platform::Animator& enemy() { return *GameManager::instance->anim; }
  game::EnemySightNew& sight() { return GameManager::instance->butcher->need_component<game::EnemySightNew>(); }
  /// Switches the timer on and runs its first counting frame.
  void start() {
    // The step that follows already counts, so after start() a countdown of 30 stands at 29.98.
    GameManager::instance->mytimer->set_active(true);
    g.world().step();
  }
};

struct LengthCase {
  int level;
  float countdown;
  friend void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << "level " << c.level << ": " << c.countdown << " s";
  }
};

class CountdownLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(CountdownLength, IsSetByTheStoredLevel) {
  TimerFixture f(GetParam().level);
  f.start();
  EXPECT_EQ(f.timer().level, GetParam().level);
  // One frame of 0.02 s has been taken off: level 0 stands at 79.98, not 80.
  EXPECT_NEAR(f.timer().textCount, GetParam().countdown - 0.02f, 1e-4f);
}

// Levels 3 and 9 both get 10 s, the same length a negative level falls back to in the test below.
INSTANTIATE_TEST_SUITE_P(Levels, CountdownLength,
                         ::testing::Values(LengthCase{0, 80}, LengthCase{1, 120}, LengthCase{2, 30}, LengthCase{3, 10},
                                           LengthCase{9, 10}));

TEST(LevelTimer, ANegativeStoredLevelKeepsTheDefaultAndStartsReady) {
  TimerFixture f(2);
  // Set after the fixture is built but before start(), which is when the timer picks the level up.
  f.g.world().preferences().set_int("CurrentLevel", -1);
  f.start();
  EXPECT_NEAR(f.timer().textCount, 9.98f, 1e-4f);
  // 9.98 rounds up to 10 on the display, yet the count itself is already below 10, hence the red
  // text and "ready" at once.
  EXPECT_EQ(f.text().text, "0:10");
  EXPECT_EQ(f.text().color, red);
  EXPECT_TRUE(f.enemy().get_bool("ready"));
  EXPECT_TRUE(f.enemy().get_bool("sleep"));
}

TEST(LevelTimer, TwoMinutesShowAsAClockFromTheFirstFrame) {
  TimerFixture f(1);
  f.start();
  EXPECT_EQ(f.text().text, "2:0");
  // Leaves about 119.48 s, which rounds to 119 and so reads 1:59.
  f.g.advance_scaled(0.5);
  EXPECT_EQ(f.text().text, "1:59");
  EXPECT_EQ(f.text().color, white);
  EXPECT_FALSE(f.enemy().get_bool("sleep"));
}

TEST(LevelTimer, LevelTwoSleepsAtOnceTurnsRedBelowTenAndChasesOnTheFirstFrameAtZero) {
  TimerFixture f(2);
  f.start();
  EXPECT_EQ(f.text().text, "0:30");
  EXPECT_TRUE(f.enemy().get_bool("sleep"));
  EXPECT_FALSE(f.enemy().get_bool("ready"));
  EXPECT_EQ(f.text().color, white);

  // Frame by frame until the count reaches 0: red and "ready" exactly below
  // 10 s, nothing of the expiry before the frame at or below 0.
  int frames = 0;
  // The frame limit ends the loop if the count ever stops falling; 30 s should take about 1500
  // frames.
  while (f.timer().textCount > 0 && frames < 2000) {
    // Taken before the step, so the count is compared with the colour and flags set in the same
    // frame that produced it.
    const bool was_below_ten = f.timer().textCount < 10;
    EXPECT_FALSE(f.timer().setval);
    EXPECT_EQ(f.text().color == red, was_below_ten);
    EXPECT_EQ(f.enemy().get_bool("ready"), was_below_ten);
    EXPECT_FALSE(f.enemy().get_bool("ReadyToAttack"));
    f.g.world().step();
    ++frames;
  }
  // start() used one frame, which leaves 29.98 / 0.02 = 1499. Rounding errors in the float count
  // may shift the end by a frame.
  EXPECT_NEAR(frames, 1500, 1);
  EXPECT_TRUE(f.timer().setval);
  EXPECT_EQ(f.text().text, "0:0");
  // Everything from here on happens in the one frame that reaches 0: the target is set, the layer
  // weights switch over, and "sleep" and "ready" give way to "ReadyToAttack".
  EXPECT_EQ(f.sight().target.get(), GameManager::instance->player.get());
  EXPECT_EQ(f.enemy().layer_weight(1), 1.0f);
  EXPECT_EQ(f.enemy().layer_weight(2), 0.0f);
  EXPECT_FALSE(f.enemy().get_bool("sleep"));
  EXPECT_FALSE(f.enemy().get_bool("ready"));
  EXPECT_TRUE(f.enemy().get_bool("ReadyToAttack"));
}

TEST(LevelTimer, WithLessThanHalfASecondLeftTheDisplayReadsZeroBeforeExpiry) {
  TimerFixture f(2);
  f.start();
  // One step leaves 0.43, which rounds to 0 on the display while the count is still above 0, so
  // expiry must go by the count and not by the text.
  f.timer().textCount = 0.45f;
  f.g.world().step();
  EXPECT_EQ(f.text().text, "0:0");
  EXPECT_FALSE(f.timer().setval);
}

TEST(LevelTimer, AfterExpiryTheDisplayStaysAndTheChaseIsNotStartedAgain) {
  TimerFixture f(3);
  f.start();
  f.g.advance_scaled(10.0);
  ASSERT_TRUE(f.timer().setval);
  // Undo what the expiry did; a second expiry would redo it.
  f.sight().target = nullptr;
  // Differs from the 1 and 0 that expiry sets, so a second expiry would show. Both values are
  // exact in binary, which allows the plain equality checks below.
  f.enemy().set_layer_weight(1, 0.25f);
  f.enemy().set_layer_weight(2, 0.75f);
  for (int i = 0; i < 50; ++i) {
    f.g.world().step();
    EXPECT_EQ(f.text().text, "0:0");
    EXPECT_FALSE(f.enemy().get_bool("sleep"));
    EXPECT_FALSE(f.enemy().get_bool("ready"));
    EXPECT_TRUE(f.enemy().get_bool("ReadyToAttack"));
  }
  // 50 frames of 0.02 s take a further 1 s off a count already at about 0; the bound leaves some
  // slack.
  EXPECT_LT(f.timer().textCount, -0.9f) << "the count keeps falling";
  EXPECT_TRUE(f.sight().target.is_none());
  EXPECT_EQ(f.enemy().layer_weight(1), 0.25f);
  EXPECT_EQ(f.enemy().layer_weight(2), 0.75f);
  EXPECT_EQ(f.text().color, red) << "the colour is never set back";
}

TEST(LevelTimer, PauseHoldsTheCount) {
  TimerFixture f(0);
  f.start();
  f.g.advance_scaled(1.0);
  const float left = f.timer().textCount;
  f.g.world().clock().set_time_scale(0.0f);
  // At normal speed 200 frames would take 4 s off the count. At scale 0 nothing is subtracted, so
  // exact equality holds.
  f.g.world().step_frames(200);
  EXPECT_EQ(f.timer().textCount, left);
  f.g.world().clock().set_time_scale(1.0f);
  f.g.world().step();
  // A single frame's 0.02 s is gone: the paused time is not made up afterwards.
  EXPECT_NEAR(f.timer().textCount, left - 0.02f, 1e-5f);
}

TEST(LevelTimer, HandoverInLevelTwoStartsTheCountdown) {
  TimerFixture f(2);
  // The handover switches the timer on but does not count yet. That the next step gives 29.98
  // shows it is the first counting frame.
  f.g.hand_over();
  EXPECT_TRUE(GameManager::instance->mytimer->active_in_hierarchy());
  f.g.world().step();  // its first active frame
  EXPECT_NEAR(f.timer().textCount, 29.98f, 1e-4f);
  EXPECT_EQ(f.text().text, "0:30");
}

TEST(LevelTimer, ADefeatedEnemyIsAimedAtButTakesNoChaseStep) {
  TimerFixture f(3);
  f.start();
  // Set before the count runs out, so that expiry finds the enemy already defeated.
  GameManager::instance->enemyDie = true;
  // A marker set by hand: if it is still true after expiry, the chase step left the animator
  // alone, although the target was set.
  f.enemy().set_bool("Investigate", true);
  f.g.advance_scaled(10.0);
  EXPECT_TRUE(f.timer().setval);
  EXPECT_EQ(f.sight().target.get(), GameManager::instance->player.get());
  EXPECT_TRUE(f.enemy().get_bool("Investigate")) << "the chase step did nothing";
}

}  // namespace
