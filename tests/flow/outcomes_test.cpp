// Winning, losing, pausing, skipping and leaving a level.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "flow/gameplay_fixture.h"
#include "flow/stopTime.h"
#include "platform/animator.h"
#include "platform/registry.h"

namespace {

using flow_test::GameplayWorld;
using game::GameManager;
using game::UIManager;

// Looked up anew on each call, because loading a scene creates another manager; a reference kept
// across a load would point at the old one. The tests step the world at least once before the
// first call.
GameManager& manager() { return *GameManager::instance; }
UIManager& hud() { return *UIManager::instance; }

// The two preferences stored before the level opens, and the UnlockedLevel expected after winning
// it.
struct UnlockCase {
  int current;
  int unlocked;
  int expected;
  friend void PrintTo(const UnlockCase& c, std::ostream* os) {
    *os << "CurrentLevel " << c.current << ", UnlockedLevel " << c.unlocked << " -> " << c.expected;
  }
};

class UnlockRule : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(UnlockRule, WinningTheHighestUnlockedLevelUnlocksTheNextOnly) {
  const UnlockCase c = GetParam();
  GameplayWorld g(c.current, c.unlocked);
  g.world().step();
  manager().gameWin();
  EXPECT_EQ(g.pref("UnlockedLevel"), c.expected);
  // With 4 and 4 the first win stores 5, so level 4 is no longer the highest unlocked and the
  // second win changes nothing.
  manager().gameWin();  // a second win of the same level unlocks nothing more
  EXPECT_EQ(g.pref("UnlockedLevel"), c.expected);
}

// Covers a win at the highest unlocked level (4, 4 gives 5), the replay of an earlier one (3, 5
// stays 5) and the last level, where 9 stays 9 because there is no next one.
INSTANTIATE_TEST_SUITE_P(Cases, UnlockRule,
                         ::testing::Values(UnlockCase{4, 4, 5}, UnlockCase{3, 5, 5}, UnlockCase{5, 5, 6},
                                           UnlockCase{8, 8, 9}, UnlockCase{9, 9, 9}, UnlockCase{0, 0, 1}));

TEST(LevelCompleted, ShowsTheWinPanelAndRequestsOneInterstitialAFrameLater) {
  nlohmann::json scene = flow_test::gameplay_scene();
  // The ad component is added to the scene before the world is built from it.
  scene["objects"].push_back({{"name", "Ads"}, {"components", {{{"class", "AdmobScript"}}}}});
  GameplayWorld g(4, 4, scene);
  g.world().step();
  // Counts interstitials alone, and the checks compare with the count taken before the win, so
  // other ad requests made while the level starts do not matter.
  auto interstitials = [&g] {
    const auto& all = g.world().ads().requests();
    return std::count_if(all.begin(), all.end(), [](const auto& r) { return r.kind == "interstitial"; });
  };
  const auto before = interstitials();
  // Switched on first, so that finding it hidden below is the win panel's doing.
  g.object("HUD/Spray").set_active(true);
  manager().gameWinPanel();
  EXPECT_EQ(interstitials(), before) << "the ad waits a frame";
  EXPECT_FALSE(g.active("World/Arrow"));
  EXPECT_TRUE(g.active("HUD/WinPanel"));
  EXPECT_FALSE(g.active("HUD/Controls"));
  EXPECT_FALSE(g.active("HUD/Spray"));
  EXPECT_EQ(g.pref("UnlockedLevel"), 5);
  // The time scale and volume are left as they were.
  EXPECT_EQ(g.world().clock().time_scale(), 1.0f);
  g.world().step();
  EXPECT_EQ(interstitials(), before + 1);
  // More frames show that the request is made once and not repeated while the panel stays up.
  g.world().step_frames(3);
  EXPECT_EQ(interstitials(), before + 1);
}

TEST(GameOver, FadesAfterOneSecondThenShowsThePanelThreeSecondsLater) {
  GameplayWorld g(2);
  g.world().step();
  auto& fade = g.object("HUD/Fade").need_component<platform::Animator>();
  manager().gameLose();
  // Each check stops one 0.02 s frame short of the deadline and then takes that frame. The fade
  // falls at 1 s and the panel at 1 + 3 = 4 s after the loss.
  g.advance_scaled(0.98);
  EXPECT_FALSE(fade.is_trigger_set("FadeOut"));
  g.advance_scaled(0.02);
  EXPECT_TRUE(fade.is_trigger_set("FadeOut"));
  g.advance_scaled(2.98);
  EXPECT_FALSE(g.active("HUD/GameOver"));
  g.advance_scaled(0.02);
  EXPECT_TRUE(g.active("HUD/GameOver"));
  EXPECT_FALSE(g.log_contains("MissingReference"));
}

TEST(GameOver, FrozenTimeHoldsTheSequence) {
  GameplayWorld g(2);
  g.world().step();
  manager().gameLose();
  g.world().clock().set_time_scale(0.0f);
  // At 0.02 s a frame this would be 10 s of unfrozen time, well past the fade at 1 s.
  g.world().step_frames(500);
  EXPECT_FALSE(g.object("HUD/Fade").need_component<platform::Animator>().is_trigger_set("FadeOut"));
}

TEST(Pause, MutesAndShowsThePanelThenResumeRestoresEverything) {
  GameplayWorld g(1);
  g.world().step();
  // A scale other than 1 shows who changes it: pauseGame leaves 0.7 alone, the panel's stopTime
  // sets 0, and resumeGame sets 1 rather than going back to 0.7.
  g.world().clock().set_time_scale(0.7f);
  manager().pauseGame();
  EXPECT_EQ(g.world().mixer().master_volume(), 0.0f);
  EXPECT_EQ(g.world().clock().time_scale(), 0.7f);
  EXPECT_TRUE(g.active("HUD/PausePanel"));
  // The panel's own freeze, as the pause button's binding runs it.
  g.object("HUD/PausePanel").need_component<game::stopTime>().stopControls();
  g.object("HUD/PausePanel").need_component<game::stopTime>().stopPanelTime();
  EXPECT_EQ(g.world().clock().time_scale(), 0.0f);
  EXPECT_FALSE(g.active("HUD/Controls"));
  manager().resumeGame();
  EXPECT_EQ(g.world().mixer().master_volume(), 1.0f);
  EXPECT_EQ(g.world().clock().time_scale(), 1.0f);
  EXPECT_FALSE(g.active("HUD/PausePanel"));
  EXPECT_TRUE(g.active("HUD/Controls"));
}

TEST(LeavingTheLevel, NextLevelStoresAtOnceAndLoadsOneSecondLaterBehindTheLoadingPanel) {
  GameplayWorld g(3, 5);
  g.world().step();
  // Starts frozen and muted, as from the pause panel. nextLevel has to set the scale back to 1
  // itself, or its one-second wait in scaled time would never end.
  g.world().clock().set_time_scale(0.0f);
  g.world().mixer().set_master_volume(0.0f);
  manager().nextLevel();
  EXPECT_EQ(g.pref("CurrentLevel"), 4);
  EXPECT_TRUE(g.active("HUD/Loading"));
  EXPECT_EQ(g.world().clock().time_scale(), 1.0f);
  EXPECT_EQ(g.world().mixer().master_volume(), 1.0f);
  const auto changes = g.world().scene_changes();
  g.advance_scaled(1.0);
  EXPECT_EQ(g.world().scene_changes(), changes);  // requested now, applied next frame
  g.world().step();
  EXPECT_EQ(g.world().scene_changes(), changes + 1);
  // This reads the manager of the newly loaded scene, which took its level from the stored
  // preference.
  EXPECT_EQ(manager().currentLevel, 4);
}

TEST(LeavingTheLevel, MainMenuAndRestartWaitOneSecondEach) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas capture nothing and reach the managers
    // through manager() and hud().
    void (*leave)();
    const char* scene;
  };
  const Case cases[] = {{"MainMenu", [] { manager().MainMenu(); }, "MainMenu"},
                        {"Restart", [] { hud().Restart(); }, "GamePlay"}};
  for (const Case& c : cases) {
    GameplayWorld g(2);
    g.world().step();
    c.leave();
    EXPECT_TRUE(g.active("HUD/Loading")) << c.name;
    const auto changes = g.world().scene_changes();
    g.advance_scaled(0.98);
    // This step brings the wait to 1 s, when the load is requested at most; the scene itself
    // changes on a later frame.
    g.world().step();
    EXPECT_EQ(g.world().scene_changes(), changes) << c.name;
    g.advance_scaled(0.02);
    g.world().step();
    EXPECT_EQ(g.world().current_scene(), c.scene) << c.name;
    EXPECT_EQ(g.world().scene_changes(), changes + 1) << c.name;
  }
}

// Outside the opening skip does nothing: stopping the manager's routines
// there would cancel whatever is pending (here the load of the main menu).
TEST(Skip, OutsideTheOpeningLeavesAPendingLoadAndThePanelsAlone) {
  struct Case {
    const char* name;
    int level;
    int frames;              // stepped after the scene opened
    double seconds_past_ok;  // then OK pressed and this long waited; negative: no OK
    bool objectives_shown;   // where that leaves the objectives panel
  };
  // The handover lasts 1 s from OK, so 0.5 s lands in the middle of it with the panel still up,
  // and 1.5 s lands in play with the panel closed.
  const Case cases[] = {{"before the objectives show", 1, 1, -1, false},
                        {"the story slides of level 0", 0, 2, -1, false},
                        {"OK pressed, the handover under way", 1, 2, 0.5, true},
                        {"in play", 1, 2, 1.5, false}};
  for (const Case& c : cases) {
    GameplayWorld g(c.level);
    g.world().step_frames(c.frames);
    if (c.seconds_past_ok >= 0) {
      hud().onCloseObjectives();
      g.advance_scaled(c.seconds_past_ok);
    }
    ASSERT_EQ(g.active("HUD/Objectives"), c.objectives_shown) << c.name;
    // Remembered rather than assumed, because the player is already active in the last case and
    // not in the others.
    const bool player = g.active("World/Player");
    // Starts the one-second wait for the main menu, the pending routine that skip must not cancel.
    manager().MainMenu();
    manager().skip();
    EXPECT_EQ(g.active("HUD/Objectives"), c.objectives_shown) << c.name;
    g.world().step();
    // Checked after a single step: in the case with OK pressed 0.5 s earlier, the handover already
    // under way would bring the player in before the menu loads.
    EXPECT_EQ(g.active("World/Player"), player) << c.name << ": no handover";
    g.advance_scaled(1.0);
    g.world().step();
    EXPECT_EQ(g.world().current_scene(), "MainMenu") << c.name;
  }
}

TEST(Reward, DoubleCashAddsThirtyEachTime) {
  GameplayWorld g(0);
  g.world().step();
  // No cash is stored beforehand, so the count runs from 0 to 30 and then 60.
  manager().doubleCash();
  EXPECT_EQ(g.pref("Cash"), 30);
  manager().doubleCash();
  EXPECT_EQ(g.pref("Cash"), 60);
}

struct SkipCase {
  int current;
  int unlocked;
  int expected_unlocked;
  friend void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << "CurrentLevel " << c.current << ", UnlockedLevel " << c.unlocked << " -> " << c.expected_unlocked;
  }
};

class SkipLevel : public ::testing::TestWithParam<SkipCase> {};

// Unlike nextLevel, skipLevel shows no loading panel and waits no second: the scene changes on the
// very next step, even though the clock was frozen when it was called.
TEST_P(SkipLevel, MovesOnAtOnceAndUnlocksOnlyFromTheHighestLevel) {
  const SkipCase c = GetParam();
  GameplayWorld g(c.current, c.unlocked);
  g.world().step();
  hud().skipPanelOn();
  EXPECT_TRUE(g.active("HUD/SkipPanel"));
  EXPECT_FALSE(g.active("HUD/SkipButton"));
  g.world().clock().set_time_scale(0.0f);
  const auto changes = g.world().scene_changes();
  hud().skipLevel();
  EXPECT_EQ(g.pref("CurrentLevel"), c.current + 1);
  EXPECT_EQ(g.pref("UnlockedLevel"), c.expected_unlocked);
  EXPECT_EQ(g.world().clock().time_scale(), 1.0f);
  EXPECT_FALSE(g.active("HUD/Loading"));
  g.world().step();
  EXPECT_EQ(g.world().scene_changes(), changes + 1);
  EXPECT_EQ(manager().currentLevel, c.current + 1);
}

// From level 4 of 4 the skip moves to 5 and unlocks it; from level 2 of 6 it moves to 3 and leaves
// 6 as it was.
INSTANTIATE_TEST_SUITE_P(Cases, SkipLevel, ::testing::Values(SkipCase{4, 4, 5}, SkipCase{2, 6, 6}));

TEST(SkipOffer, DontSkipRestoresPlayWhateverTheTimeScale) {
  // Frozen, slowed and sped up: declining always ends at 1, not at the scale found.
  for (float scale : {0.0f, 0.3f, 2.0f}) {
    GameplayWorld g(1);
    g.world().step();
    hud().skipPanelOn();
    g.world().clock().set_time_scale(scale);
    hud().dontSkip();
    EXPECT_EQ(g.world().clock().time_scale(), 1.0f);
    EXPECT_TRUE(g.active("HUD/Controls"));
    EXPECT_TRUE(g.active("HUD/SkipButton"));
    EXPECT_FALSE(g.active("HUD/SkipPanel"));
  }
}

TEST(HudHelpers, PopUpAndPopDownShowAndHideTheGivenObject) {
  GameplayWorld g(1);
  g.world().step();
  hud().PopUp(&g.object("HUD/GameOver"));
  EXPECT_TRUE(g.active("HUD/GameOver"));
  hud().PopDown(&g.object("HUD/GameOver"));
  EXPECT_FALSE(g.active("HUD/GameOver"));
  // None is a missing reference, logged by the engine's guard.
  EXPECT_FALSE(platform::call_operation(hud(), "PopUp", platform::Arg(platform::Ref<platform::GameObject>())));
  // The call above reports the failure by returning false, and the log names the operation by
  // class and method.
  EXPECT_TRUE(g.log_contains("MissingReference: UIManager.PopUp"));
}

}  // namespace
