// Level setup, the opening and the handover to play, through the in-level
// fixture scene.

#include <gtest/gtest.h>

#include <cmath>

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "flow/gameplay_fixture.h"
#include "guidance/Objectives.h"
#include "guidance/soryTeller.h"
#include "platform/animator.h"
#include "platform/audio_source.h"

namespace {

using flow_test::GameplayWorld;
using game::GameManager;
using game::UIManager;

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, SetsUpTheStoredLevelAndItsOpening) {
  const int level = GetParam();
  GameplayWorld g(level);
  g.world().step();
  GameManager& gm = *GameManager::instance;
  EXPECT_EQ(gm.currentLevel, level);
  EXPECT_TRUE(g.active("World/Levels/Level" + std::to_string(level)));
  EXPECT_TRUE(g.active("World/Environment"));
  EXPECT_EQ(gm.HandKey.get(), &g.object("World/Hands/Hand" + std::to_string(level)));
  // The player takes the spawn child's position and rotation; the enemy only the position.
  const auto& spawn = g.object("World/PlayerSpawn/Spawn" + std::to_string(level)).transform();
  EXPECT_NEAR(platform::distance(gm.player->transform().position(), spawn.position()), 0.0f, 1e-4f);
  EXPECT_NEAR(std::abs(glm::dot(gm.player->transform().rotation(), spawn.rotation())), 1.0f, 1e-4f);
  const auto target = g.object("World/EnemySpawns/Entry" + std::to_string(level) + "/Point0").transform().position();
  EXPECT_NEAR(platform::distance(gm.butcher->transform().position(), target), 0.0f, 1e-4f);
  EXPECT_NEAR(platform::euler_angles(gm.butcher->transform().rotation()).y, 45.0f, 1e-3f);
  EXPECT_EQ(gm.anim->get_bool("sleep"), level == 2);
  // The controls are hidden when the scene starts; the opening comes up one frame later.
  EXPECT_FALSE(g.active("HUD/Controls"));
  EXPECT_FALSE(g.active("HUD/Objectives"));
  g.world().step();
  const bool story = level == 0;
  EXPECT_EQ(g.active("World/Story"), story);
  EXPECT_EQ(g.active("HUD/Objectives"), !story);
  EXPECT_EQ(g.active("World/CameraPath/Path" + std::to_string(level)), !story);
  EXPECT_EQ(g.object("HUD").get_component<game::Objectives>() != nullptr &&
                g.object("HUD").get_component<game::Objectives>()->enabled(),
            !story);
  EXPECT_FALSE(g.log_contains("MissingReference"));
}

TEST_P(EveryLevel, HandsOverExactlyOneSecondAfterOk) {
  const int level = GetParam();
  GameplayWorld g(level);
  g.world().step_frames(2);
  if (level == 0) {
    game::soryTeller& story = g.object("World/Story").need_component<game::soryTeller>();
    story.continueBtn();
    EXPECT_FALSE(g.active("World/Story"));
    EXPECT_TRUE(g.active("HUD/Objectives"));
    EXPECT_TRUE(g.active("World/CameraPath/Path0"));
  }
  g.world().queue_click(g.object("HUD/Objectives/OK"));
  g.world().step();
  g.advance_scaled(0.98);
  EXPECT_TRUE(g.active("HUD/Objectives"));
  EXPECT_FALSE(g.active("World/Player"));
  g.advance_scaled(0.02);
  GameManager& gm = *GameManager::instance;
  EXPECT_FALSE(g.active("HUD/Objectives"));
  EXPECT_TRUE(g.active("World/Player"));
  EXPECT_TRUE(g.active("HUD/Controls"));
  EXPECT_TRUE(g.active("HUD/Pointer"));
  EXPECT_TRUE(g.active("HUD/PauseButton"));
  EXPECT_FALSE(g.active("HUD/PathCamera"));
  EXPECT_EQ(g.active("HUD/SkipButton"), level != 9);
  EXPECT_EQ(g.active("World/Timer"), level == 2);
  EXPECT_EQ(g.active("World/Hands/Hand2"), level == 3);
  EXPECT_EQ(g.active("World/Butcher"), level != 6);
  EXPECT_EQ(g.active("World/Hands/Hand9"), level == 9);
  EXPECT_EQ(g.active("HUD/Attack"), level == 9);
  EXPECT_EQ(gm.buttonsAnimator->get_bool("attack"), level == 9);
  EXPECT_EQ(g.world().clock().time_scale(), 1.0f);
  EXPECT_FALSE(g.log_contains("MissingReference"));
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(0, 10));

TEST(HudStart, LastLevelHidesTheNextLevelButtonAndLogsTheLevel) {
  for (int level : {4, 9}) {
    GameplayWorld g(level);
    g.world().step();
    EXPECT_EQ(g.object("HUD/WinPanel/Buttons/Next").active_self(), level != 9) << level;
    EXPECT_TRUE(g.log_contains("CurrentLevel is " + std::to_string(level))) << level;
  }
}

TEST(AmbientScares, FirstAfterTenSecondsThenEveryThirtyNeverEntryZero) {
  GameplayWorld g(1);
  auto& source = g.object("World/Scares").need_component<platform::AudioSource>();
  g.world().step();  // the scene starts: the schedule counts from here
  g.advance_scaled(9.98);
  EXPECT_EQ(source.play_count(), 0u);
  g.advance_scaled(0.02);
  EXPECT_EQ(source.play_count(), 1u);
  g.advance_scaled(29.98);
  EXPECT_EQ(source.play_count(), 1u);
  g.advance_scaled(0.02);
  EXPECT_EQ(source.play_count(), 2u);
  // Frozen time freezes the schedule.
  g.world().clock().set_time_scale(0.0f);
  g.world().step_frames(3000);
  EXPECT_EQ(source.play_count(), 2u);
  g.world().clock().set_time_scale(1.0f);
  for (int i = 0; i < 200; ++i) {
    g.advance_scaled(30.0);
    EXPECT_NE(source.last_played().name, "scare0");
  }
  EXPECT_EQ(source.play_count(), 202u);
}

TEST(AmbientScares, SurviveSkipWhichOnlyStopsRoutines) {
  GameplayWorld g(1);
  auto& source = g.object("World/Scares").need_component<platform::AudioSource>();
  g.world().step();
  GameManager::instance->skip();
  g.advance_scaled(10.0);
  EXPECT_EQ(source.play_count(), 1u);
}

TEST(Opening, SkipDuringTheOpeningClosesTheObjectivesWithoutHandingOver) {
  GameplayWorld g(3);
  g.world().step_frames(2);
  ASSERT_TRUE(g.active("HUD/Objectives"));
  GameManager::instance->skip();
  g.advance_scaled(2.0);
  EXPECT_FALSE(g.active("HUD/Objectives"));
  EXPECT_FALSE(g.active("World/Player"));
  EXPECT_FALSE(g.active("HUD/Controls"));
}

TEST(Opening, ReloadingTheSceneStartsFromCreationValues) {
  GameplayWorld g(5);
  g.world().step();
  GameManager& gm = *GameManager::instance;
  gm.propCount = 4;
  gm.enemyCount = 2;
  gm.collisionCount = 2;
  gm.enemyDie = true;
  gm.pickObject = true;
  g.object("HUD").need_component<UIManager>().Restart();
  g.advance_scaled(1.0);
  g.world().step();
  GameManager& fresh = *GameManager::instance;
  EXPECT_NE(&fresh, &gm);
  EXPECT_EQ(fresh.propCount, 0);
  EXPECT_EQ(fresh.enemyCount, 0);
  EXPECT_EQ(fresh.collisionCount, 0);
  EXPECT_FALSE(fresh.enemyDie);
  EXPECT_FALSE(fresh.pickObject);
  EXPECT_EQ(fresh.maxPropsCount, 7);
  EXPECT_EQ(fresh.maxEnemyCount, 5);
}

}  // namespace
