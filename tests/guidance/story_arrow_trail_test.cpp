// The story slides' continue button, the guide arrow and the sprite trail.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "guidance/Look_At_Target.h"
#include "guidance/Objectives.h"
#include "guidance/Trail.h"
#include "guidance/guidance_fixture.h"
#include "guidance/soryTeller.h"
#include "platform/registry.h"
#include "platform/widgets.h"
#include "support/world_fixture.h"

namespace {

using game::GameManager;
using game::UIManager;
using guidance_test::GuidanceWorld;

// Story slides --------------------------------------------------------------------------

TEST(StorySlides, ContinueBringsUpTheLevelsPathAndTheObjectivesAndLeaves) {
  // Level 0 is the one that opens with the story slides, and two frames are enough for the story
  // component to be running.
  GuidanceWorld g(0);
  g.world().step_frames(2);
  auto& story = g.object("World/Story").need_component<game::soryTeller>();
  ASSERT_TRUE(story.runs());
  // Called by its name, the way scene content reaches an operation. The result tells whether the
  // call went through.
  ASSERT_TRUE(platform::call_operation(story, "continueBtn"));
  EXPECT_TRUE(g.active("World/CameraPath/Path0"));
  EXPECT_FALSE(g.active("World/CameraPath/Path1"));
  EXPECT_TRUE(UIManager::instance->objectives->active_in_hierarchy());
  EXPECT_TRUE(g.object("HUD").need_component<game::Objectives>().enabled());
  // The story takes itself down as the last visible effect, once the path and the objectives are
  // up.
  EXPECT_FALSE(g.active("World/Story"));
}

TEST(StorySlides, WithoutAPathForTheLevelContinueChangesNothing) {
  GuidanceWorld g(0);
  g.world().step_frames(2);
  // The path for index 10 does not exist, and the operation fails on that look-up before it
  // changes anything else. That order is what keeps the slides on screen with the objectives still
  // down, so the player is not left with neither. The failure comes back as false and is logged
  // under the component's name.
  GameManager::instance->currentLevel = 10;  // CameraPath has children 0 to 9
  ASSERT_FALSE(platform::call_operation(g.object("World/Story").need_component<game::soryTeller>(), "continueBtn"));
  EXPECT_TRUE(g.active("World/Story"));
  EXPECT_FALSE(UIManager::instance->objectives->active_in_hierarchy());
  EXPECT_FALSE(g.object("HUD").need_component<game::Objectives>().enabled());
  EXPECT_TRUE(g.log_contains("soryTeller"));
}

// Guide arrow ---------------------------------------------------------------------------

float angle_to(const platform::Transform& arrow, platform::Vec3 point) {
  // For unit vectors the dot product is the cosine of the angle between them. Rounding can lift it
  // slightly above 1, where acos gives NaN, so it is capped first. The point must differ from the
  // arrow's position, since a zero vector cannot be normalized.
  const platform::Vec3 want = glm::normalize(point - arrow.position());
  return glm::degrees(std::acos(std::fmin(1.0f, glm::dot(arrow.forward(), want))));
}

TEST(GuideArrow, StartsOnTheLevelsFirstGoalAndFollowsIt) {
  GuidanceWorld g(6);
  g.world().step_frames(2);
  auto& arrow = g.object("World/Arrow").need_component<game::Look_At_Target>();
  EXPECT_EQ(game::Look_At_Target::instance.get(), &arrow);
  platform::GameObject& goal = g.object("World/Levels/Level6/Target0");
  // The first child of the level's content becomes the target without any call from the test.
  EXPECT_EQ(arrow.target.get(), &goal);
  EXPECT_LT(angle_to(arrow.transform(), goal.transform().position()), 0.01f);
  // The goal moves after the arrow has been aimed, so the second angle check passes only if the
  // arrow turns again in a later frame.
  goal.transform().set_position({-2, 1, -7});
  g.world().step();
  EXPECT_LT(angle_to(arrow.transform(), goal.transform().position()), 0.01f);
  // The world's up stays up: no roll.
  EXPECT_NEAR(arrow.transform().right().y, 0.0f, 1e-5f);
}

TEST(GuideArrow, IsReaimedByName) {
  GuidanceWorld g(6);
  g.world().step_frames(2);
  auto& arrow = g.object("World/Arrow").need_component<game::Look_At_Target>();
  platform::GameObject& butcher = *GameManager::instance->butcher;
  butcher.transform().set_position({10, 0, -3});
  // The operation takes a Ref to the object, so the argument is wrapped in that type to match. The
  // arrow turns in the following step, not within the call.
  ASSERT_TRUE(platform::call_operation(arrow, "Set_Target", platform::Ref<platform::GameObject>(butcher)));
  g.world().step();
  EXPECT_LT(angle_to(arrow.transform(), butcher.transform().position()), 0.01f);
}

TEST(GuideArrow, ADestroyedTargetCountsAsNoTarget) {
  GuidanceWorld g(6);
  g.world().step_frames(2);
  auto& arrow = g.object("World/Arrow").need_component<game::Look_At_Target>();
  // The arrow still holds its reference to the goal, which must read as none as soon as the object
  // is destroyed.
  platform::destroy_now(g.object("World/Levels/Level6/Target0"));
  EXPECT_TRUE(arrow.target.is_none());
  // A rotation set by hand shows whether the arrow still turns itself: without a target three
  // frames must leave it alone.
  const platform::Quat held = platform::euler({0, 77, 0});
  arrow.transform().set_rotation(held);
  g.world().step_frames(3);
  // A quaternion and its negative describe the same rotation, so the absolute value is taken; 1
  // means that the two are equal.
  EXPECT_NEAR(std::abs(glm::dot(arrow.transform().rotation(), held)), 1.0f, 1e-6f);
  EXPECT_FALSE(g.log_contains("MissingReference"));
}

TEST(GuideArrow, LevelContentWithoutChildrenStartsWithoutATarget) {
  nlohmann::json scene = guidance_test::guidance_scene();
  // Follows the fixture's order by index: World, then Levels as its first child, then level 6.
  // Emptying that level's children removes Target0, so the arrow's start finds no first goal and
  // logs it.
  scene["objects"][0]["children"][0]["children"][6]["children"] = nlohmann::json::array();
  GuidanceWorld g(6, scene);
  g.world().step_frames(3);
  auto& arrow = g.object("World/Arrow").need_component<game::Look_At_Target>();
  EXPECT_TRUE(arrow.target.is_none());
  EXPECT_TRUE(g.log_contains("Look_At_Target"));
  // Another Part can still aim it later.
  arrow.Set_Target(&g.object("World/Butcher"));
  g.world().step();
  EXPECT_EQ(arrow.target.get(), &g.object("World/Butcher"));
}

// Sprite trail ----------------------------------------------------------------------------

/// A trail root with `sprites` sprite children (the root itself carries none).
std::string trail_scene(int sprites, int next_round) {
  std::string children;
  for (int i = 0; i < sprites; ++i) {
    if (i > 0) children += ",";
    children += R"({"name": "S)" + std::to_string(i) + R"(", "components": [{"class": "SpriteRenderer"}]})";
  }
  return R"({"format": 1, "objects": [{"name": "Trail", "components": [{"class": "Trail", "fields": {
      "Alpha": [1, 1, 1, 0], "MainColor": [1, 1, 1, 1], "NextRound": )" +
         std::to_string(next_round) + R"(}}], "children": [)" + children + "]}]}";
}

// Compared for exact equality, so these two must match the MainColor and Alpha written into the
// trail scene.
const platform::Color shown{1, 1, 1, 1};
const platform::Color faded{1, 1, 1, 0};

struct TrailWorld {
  support::WorldFixture f;
  TrailWorld(int sprites, int next_round) {
    // The class has to be registered before the scene that names it is opened. The sprites are
    // coloured after opening but before the first step, because the trail's start fades sprite 0
    // and would otherwise be overwritten.
    support::WorldFixture::register_class<game::Trail>("Trail");
    f.open(trail_scene(sprites, next_round));
    // Sprites start shown, so that a fade is visible.
    for (auto* s : f.world().find_all<platform::SpriteRenderer>()) s->color = shown;
  }
  game::Trail& trail() { return f.component<game::Trail>("Trail"); }
  platform::Color colour(int i) { return trail().Pair.at(static_cast<std::size_t>(i))->color; }
  /// "f" for faded, "s" for shown, per sprite.
  std::string row() {
    // A '?' marks a colour that is neither of the two, so a partly blended sprite shows up in a
    // failed comparison.
    std::string out;
    for (const auto& s : trail().Pair) out += s->color == faded ? 'f' : (s->color == shown ? 's' : '?');
    return out;
  }
};

TEST(SpriteTrail, EightSpritesFadeOnceAndStop) {
  // With NextRound 8 a launch needs a sprite at index 8, and eight sprites end at index 7. At 0.5
  // s a sprite, the last one fades at 7 x 0.5 = 3.5 s. The further 10 s show that nothing follows
  // and that no routine is left running.
  TrailWorld t(8, 8);
  t.f.world().step();  // start: sprite 0 fades at once
  EXPECT_EQ(t.row(), "fsssssss");
  support::advance_scaled(t.f.world(), 3.5);
  EXPECT_EQ(t.row(), "ffffffff");
  support::advance_scaled(t.f.world(), 10.0);
  EXPECT_EQ(t.row(), "ffffffff");
  EXPECT_EQ(t.trail().routine_count(), 0u);
}

TEST(SpriteTrail, NineSpritesLaunchTheShownWaveWhenTheFadeReachesSpriteEight) {
  // The ninth sprite has index 8 and is reached at 8 x 0.5 = 4 s. At 3.9 s the fade has covered
  // indexes 0 to 7, so only the last sprite is still shown.
  TrailWorld t(9, 8);
  t.f.world().step();
  support::advance_scaled(t.f.world(), 3.9);
  EXPECT_EQ(t.row(), "ffffffffs");
  support::advance_scaled(t.f.world(), 0.1);
  // The new wave coloured sprite 0 in the same step as the fade reached sprite 8.
  EXPECT_EQ(t.row(), "sffffffff");
  // The shown wave moves at the same pace: half a second after its launch it has coloured sprites
  // 0 and 1.
  support::advance_scaled(t.f.world(), 0.5);
  EXPECT_EQ(t.row(), "ssfffffff");
  // The shown wave launches the next fade at sprite 8, 4 s later: bands run on without end.
  support::advance_scaled(t.f.world(), 3.5);
  EXPECT_EQ(t.row(), "fssssssss");
  // The exact row no longer matters here; a routine still running after 40 s more shows that the
  // launches go on.
  support::advance_scaled(t.f.world(), 40.0);
  EXPECT_GE(t.trail().routine_count(), 1u);
}

TEST(SpriteTrail, BandsOfNextRoundSpritesAlternateAlongALongRow) {
  TrailWorld t(24, 8);
  t.f.world().step();
  // Three waves under way, each 8 sprites behind the one it was launched by.
  support::advance_scaled(t.f.world(), 11.9);
  EXPECT_EQ(t.row(), "ffffffffssssssssffffffff");
}

TEST(SpriteTrail, StepTimeIsTakenWhenAWaveStarts) {
  TrailWorld t(9, 8);
  t.f.world().step();
  // Changed after the wave has started. At 1.9 s the old pace has reached index 3, since 1.9 / 0.5
  // = 3.8, giving four faded sprites; at 0.1 s a sprite the fade would have run the whole row by
  // then.
  t.trail().Speed = 0.1f;  // the running fade keeps 0.5 s a sprite
  support::advance_scaled(t.f.world(), 1.9);
  EXPECT_EQ(t.row(), "ffffsssss");
}

// A NextRound below 1 must turn launching off and still leave the first fade to run through.
struct NoLaunchCase {
  int next_round;
  friend void PrintTo(const NoLaunchCase& c, std::ostream* os) { *os << "NextRound " << c.next_round; }
};

class SpriteTrailWithoutLaunch : public ::testing::TestWithParam<NoLaunchCase> {};

TEST_P(SpriteTrailWithoutLaunch, ASingleFadeRunsOnce) {
  TrailWorld t(5, GetParam().next_round);
  t.f.world().step();
  // Five sprites are done after 4 x 0.5 = 2 s, so 5 s leave ample time for a wrongly launched wave
  // to show.
  support::advance_scaled(t.f.world(), 5.0);
  EXPECT_EQ(t.row(), "fffff");
  EXPECT_EQ(t.trail().routine_count(), 0u);
}

// 0 would start waves without end within one call.
INSTANTIATE_TEST_SUITE_P(BelowOne, SpriteTrailWithoutLaunch, ::testing::Values(NoLaunchCase{0}, NoLaunchCase{-3}));

TEST(SpriteTrail, NoSpritesDoNothing) {
  // An empty row must end quietly: no routine waits on it, and the missing first sprite is not
  // logged as a failed look-up.
  TrailWorld t(0, 8);
  t.f.world().step();
  EXPECT_TRUE(t.trail().Pair.empty());
  EXPECT_EQ(t.trail().routine_count(), 0u);
  EXPECT_TRUE(t.f.log_lines().empty());
}

TEST(SpriteTrail, GathersTheRootsAndActiveDescendantsSpritesDepthFirst) {
  support::WorldFixture f;
  support::WorldFixture::register_class<game::Trail>("Trail");
  // Off is inactive, and Under is skipped with it although it is not switched off itself. The
  // order of the rest matters because waves run along Pair by index: a parent comes before its
  // children, and A's whole branch before B.
  f.open(R"({"format": 1, "objects": [{"name": "Root", "components": [{"class": "Trail"}, {"class": "SpriteRenderer"}],
    "children": [
      {"name": "A", "components": [{"class": "SpriteRenderer"}], "children": [
        {"name": "A1", "components": [{"class": "SpriteRenderer"}]}]},
      {"name": "Off", "active": false, "components": [{"class": "SpriteRenderer"}], "children": [
        {"name": "Under", "components": [{"class": "SpriteRenderer"}]}]},
      {"name": "B", "components": [{"class": "SpriteRenderer"}]}]}]})");
  f.world().step();
  std::vector<std::string> order;
  for (const auto& s : f.component<game::Trail>("Root").Pair) order.push_back(s->game_object().path());
  EXPECT_EQ(order, (std::vector<std::string>{"Root", "Root/A", "Root/A/A1", "Root/B"}));
}

TEST(SpriteTrail, DeactivationEndsTheWavesAndReactivationDoesNotRestartThem) {
  TrailWorld t(9, 8);
  t.f.world().step();
  // One second colours sprites 0, 1 and 2, at 0, 0.5 and 1 s.
  support::advance_scaled(t.f.world(), 1.0);
  t.f.object("Trail").set_active(false);
  EXPECT_EQ(t.trail().routine_count(), 0u);
  // The fade starts with the component's first start, not with its activation. Switching the
  // object back on therefore leaves the three faded sprites as they were, and five more seconds
  // change nothing.
  t.f.object("Trail").set_active(true);
  support::advance_scaled(t.f.world(), 5.0);
  EXPECT_EQ(t.row(), "fffssssss");
}

}  // namespace
