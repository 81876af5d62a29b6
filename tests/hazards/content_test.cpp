// The hazards and launchers of the shipped in-level scene: level 3's corridor
// kills on both of its halves and lets its middle lane through, its fireplace
// raises the throw button; level 9's launchers widen the enemy's sphere and their
// skulls reach a player who stands still out of the enemy's sight, the third
// one killing.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/game_components.h"
#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "platform/colliders.h"
#include "platform/transform.h"
#include "player/PlayerDamage.h"
#include "runtime/world.h"
#include "support/shipped_level.h"
#include "support/world_fixture.h"

namespace {

using game::GameManager;
using game::UIManager;

/// A shipped level whose player can be held in place.
class ShippedLevel : public support::ShippedLevel {
 public:
  using support::ShippedLevel::ShippedLevel;
  /// Runs the opening and hands over to play.
  void play() {
    support::ShippedLevel::play();
    ASSERT_TRUE(player().active_self());
  }
  platform::GameObject& player() { return *GameManager::instance->player; }
  /// Holds the player at `at` for `seconds` (the body is put back every frame).
  void hold_player(platform::Vec3 at, double seconds) {
    const double end = world().clock().time() + seconds - 1e-9;
    while (world().clock().time() < end && player().active_self()) {
      player().transform().set_position(at);
      world().step();
    }
  }
};

constexpr const char* hazards = "Levels/Level3/Hazards/";

/// Walks the player down the corridor at walking pace along `x`, from its
/// start to the doorway into the hall, through every phase of the swings;
/// stops where the player dies.
void walk_down_the_corridor(ShippedLevel& l, float x) {
  for (float z = 70.0f; z > 22.5f && l.player().active_self(); z -= 0.25f) l.hold_player({x, 0.0f, z}, 0.04);
}

TEST(Level3Corridor, TheLaneDownTheMiddleIsSafeAndTearsTheCobweb) {
  for (const float x : {-1.25f, 0.0f, 1.25f}) {
    SCOPED_TRACE(x);
    ShippedLevel l(3);
    l.play();
    walk_down_the_corridor(l, x);
    EXPECT_TRUE(l.player().active_self());
    EXPECT_FALSE(l.object(std::string(hazards) + "Cobweb").active_self());
    EXPECT_EQ(l.log_count("MissingReference"), 0u);
    EXPECT_EQ(l.log_count(" is none"), 0u);
  }
}

// The hazards stand on both halves of the corridor: off the middle lane,
// west or east, a hazard kills a player who walks by, whatever its phase.
TEST(Level3Corridor, StrayingToEitherSideIsDeath) {
  for (const float x : {-6.0f, -4.0f, 4.0f, 6.0f}) {
    SCOPED_TRACE(x);
    ShippedLevel l(3);
    l.play();
    walk_down_the_corridor(l, x);
    EXPECT_FALSE(l.player().active_self());
    EXPECT_TRUE(GameManager::instance->playerRagdoll->active_self());
  }
}

class Level3Hazard : public ::testing::TestWithParam<const char*> {};

TEST_P(Level3Hazard, StandingInItIsTheHazardDeath) {
  ShippedLevel l(3);
  l.play();
  const std::string name = GetParam();
  platform::GameObject& h = l.object(std::string(hazards) + "Anchor_" + name + "/" + name);
  platform::Vec3 at = h.parent()->transform().position();
  at.y = 0.0f;
  l.hold_player(at, 12.0);  // every hazard comes through its anchor within a round trip
  EXPECT_FALSE(l.player().active_self());
  EXPECT_TRUE(GameManager::instance->playerRagdoll->active_self());
  l.advance(3.0);
  EXPECT_TRUE(UIManager::instance->GameOverPanel->active_self());
  EXPECT_EQ(l.log_count(" is none"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Corridor, Level3Hazard,
                         ::testing::Values("hurdle01", "hurdle02_1", "hurdle02_2", "hurdle03", "hurdle04", "hurdle06",
                                           "hurdle07", "hurdle08"));

TEST(Level3Fireplace, StandingAtTheHearthRaisesTheThrowButton) {
  ShippedLevel l(3);
  l.play();
  EXPECT_FALSE(UIManager::instance->throwBtn->active_self());
  l.hold_player({-50.0f, 0.0f, 0.0f}, 0.2);
  EXPECT_TRUE(UIManager::instance->throwBtn->active_self());
}

TEST(Level9Launchers, WidenTheEnemysSphereAndTheThirdSkullKillsAPlayerStandingStill) {
  ShippedLevel l(9);
  l.world().step_frames(2);
  auto& sphere = GameManager::instance->butcher->need_component<platform::SphereCollider>();
  EXPECT_EQ(sphere.radius, 10.0f);
  l.play();
  // In the corridor's corner under the cellar's wall: the wall hides the
  // player from the enemy, and the skulls fly through walls.
  l.hold_player({-8.0f, l.player().transform().position().y, 72.5f}, 60.0);
  EXPECT_GE(GameManager::instance->collisionCount, 3);
  EXPECT_TRUE(game::PlayerDamage::instance->Die);
  EXPECT_FALSE(l.player().active_self());
  EXPECT_EQ(l.log_count(" is none"), 0u);
}

// The skulls launched through the opening fly at the player's start, where
// he stands until the handover, and keep that course while they are put back:
// a player who cannot move yet must not be hit there. None reaches it, and a
// player who stays there is never hit.
class Level9Start : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(Level9Start, NoSkullReachesAPlayerWhoStaysAtHisStart) {
  ShippedLevel l(9, GetParam());
  l.play();
  const platform::Vec3 start = l.player().transform().position();
  l.hold_player(start, 20.0);
  EXPECT_EQ(GameManager::instance->collisionCount, 0);
  EXPECT_TRUE(l.player().active_self());
}

INSTANTIATE_TEST_SUITE_P(Seeds, Level9Start, ::testing::Range<std::uint64_t>(1, 9));

}  // namespace
