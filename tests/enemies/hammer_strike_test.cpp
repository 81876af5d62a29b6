// The shipped hammer of level 9: held raised, its head touches nothing, so
// walking into the enemy defeats nothing; pressing Attack swings it down,
// and its head meets the enemy's body from beyond his attack range.

#include <gtest/gtest.h>

#include <string>

#include "enemy/EnemySightNew.h"
#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "platform/animator.h"
#include "platform/navigation_agent.h"
#include "support/shipped_level.h"

namespace {

constexpr const char* kHammer = "Player/MainCamera/Hands/Hammer";

struct StrikeCase {
  const char* name;
  float distance;  // from the view to the enemy, straight ahead on the floor
  bool strike;     // Attack held
  bool defeated;
};

class HammerStrike : public ::testing::TestWithParam<StrikeCase> {};

TEST_P(HammerStrike, DefeatsTheEnemyOnlyWithTheHammerSwungDownWithinItsReach) {
  const StrikeCase c = GetParam();
  support::ShippedLevel l(9);
  ASSERT_TRUE(l.opened());
  l.play();
  // A still enemy that never attacks, and no skulls flying: only the hammer acts.
  platform::GameObject& enemy = l.object("Butcher");
  enemy.need_component<game::EnemySightNew>().set_enabled(false);
  for (const char* launcher : {"Levels/Level9/LauncherLeft", "Levels/Level9/LauncherRight"})
    l.object(launcher).set_active(false);
  const platform::Transform& view = l.object("Player/MainCamera").transform();
  platform::Vec3 ahead = view.forward();
  ahead.y = 0;
  const platform::Vec3 spot = view.position() + glm::normalize(ahead) * c.distance;
  ASSERT_TRUE(enemy.need_component<platform::NavigationAgent>().warp({spot.x, 0, spot.z}));
  l.advance(1.0);
  ASSERT_FALSE(game::GameManager::instance->enemyDie) << "touched with the hammer raised";

  platform::GameObject& attack = *game::UIManager::instance->attackBtn;
  if (c.strike) l.world().queue_pointer_down(attack, {2, {0, 0}});
  l.advance(0.5);
  EXPECT_EQ(game::GameManager::instance->enemyDie, c.defeated);
  EXPECT_EQ(l.log_count("Hit") > 0, c.defeated);
  EXPECT_EQ(l.object(kHammer).need_component<platform::Animator>().current_state_name(0),
            c.strike ? "Struck" : "Raised");

  if (!c.strike) return;
  l.world().queue_pointer_up(attack, {2, {0, 0}});
  l.advance(0.5);
  EXPECT_EQ(l.object(kHammer).need_component<platform::Animator>().current_state_name(0), "Raised");
  EXPECT_EQ(l.problems(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, HammerStrike,
                         ::testing::Values(StrikeCase{"raised_against_his_body", 2.0f, false, false},
                                           StrikeCase{"raised_just_outside_his_attack_range", 2.6f, false, false},
                                           StrikeCase{"struck_against_his_body", 2.0f, true, true},
                                           StrikeCase{"struck_just_outside_his_attack_range", 2.6f, true, true},
                                           StrikeCase{"struck_out_of_reach", 6.0f, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
