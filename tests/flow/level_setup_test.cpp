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
    // The state levels 1 to 9 have one frame after they start.
    EXPECT_TRUE(g.active("HUD/Objectives"));
    EXPECT_TRUE(g.object("HUD").need_component<game::Objectives>().enabled());
    EXPECT_TRUE(g.active("World/CameraPath/Path0"));
  }
  // Pressed while the game is frozen: the handover sets the time scale to 1
  // first, or its own 1 s wait would never end.
  g.world().clock().set_time_scale(0.0f);
  g.world().queue_click(g.object("HUD/Objectives/OK"));
  g.world().step();
  EXPECT_EQ(g.world().clock().time_scale(), 1.0f);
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
  EXPECT_FALSE(g.log_contains("MissingReference"));
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(0, 10));

// The master volume is global and outlives scenes: a level entered muted
// (say from the pause panel's main-menu button) is heard again.
TEST(LevelSetup, RestoresTheMasterVolumeLeftAtZero) {
  GameplayWorld g(3);
  g.world().step();
  g.world().mixer().set_master_volume(0.0f);
  ASSERT_TRUE(g.world().open_scene("GamePlay"));
  EXPECT_EQ(g.world().mixer().master_volume(), 0.0f);
  g.world().step();  // the level sets itself up when it starts
  EXPECT_EQ(g.world().mixer().master_volume(), 1.0f);
}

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
  g.world().step_frames(2);  // the objectives are up: skip acts
  GameManager::instance->skip();
  ASSERT_FALSE(g.active("HUD/Objectives"));
  g.advance_scaled(10.0);
  EXPECT_EQ(source.play_count(), 1u);
}

// Skip is the objectives panel's way into play: it stops what runs on the
// game manager (here a pending losing sequence), closes the panel at once and
// hands over a second later as OK does, level extras included.
TEST(Opening, SkipDuringTheOpeningStopsTheManagersRoutinesAndHandsOverAsOK) {
  GameplayWorld g(3);
  g.world().step_frames(2);
  ASSERT_TRUE(g.active("HUD/Objectives"));
  GameManager& gm = *GameManager::instance;
  gm.gameLose();
  g.advance_scaled(0.5);
  gm.skip();
  EXPECT_FALSE(g.active("HUD/Objectives"));
  EXPECT_TRUE(g.object("HUD").need_component<UIManager>().handover_started());
  g.advance_scaled(0.98);
  EXPECT_FALSE(g.active("World/Player"));
  g.advance_scaled(0.02);
  for (const char* shown : {"World/Player", "World/Butcher", "HUD/Controls", "HUD/PauseButton", "HUD/Pointer",
                            "HUD/SkipButton", "World/Hands/Hand2"}) {
    EXPECT_TRUE(g.active(shown)) << shown;
  }
  EXPECT_FALSE(g.active("HUD/PathCamera"));
  g.advance_scaled(4.0);
  EXPECT_FALSE(g.object("HUD/Fade").need_component<platform::Animator>().is_trigger_set("FadeOut"));
  EXPECT_FALSE(g.active("HUD/GameOver")) << "the losing sequence went on";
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
