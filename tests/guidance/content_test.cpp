// The guidance pieces of the shipped in-level scene: every level's opening
// line and fly-through lines, its information zone, level 0's paw prints,
// level 2's countdown and level 7's secret note.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_components.h"
#include "enemy/EnemySightNew.h"
#include "enemy/MyTimer.h"
#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "guidance/NewObjectives.h"
#include "guidance/PlayerEvents.h"
#include "guidance/Trail.h"
#include "guidance/soryTeller.h"
#include "platform/animator.h"
#include "platform/camera_path.h"
#include "platform/colliders.h"
#include "platform/widgets.h"
#include "player/playerControls.h"
#include "runtime/world.h"
#include "support/shipped_level.h"
#include "support/world_fixture.h"

namespace {

using game::GameManager;
using game::UIManager;
using platform::GameObject;

/// A shipped level with a body of the player's tag to walk into zones (the
/// zones are driven through their trigger hooks here).
class LevelWorld : public support::ShippedLevel {
 public:
  explicit LevelWorld(int level) : ShippedLevel(level) {
    GameObject& body = object("Player").create_child("TestBody");
    body.set_tag("Player");
    // Off the floor: the player's origin is at its feet.
    body.transform().set_local_position({0, 4.5f, 0});
    body_ = &body.add_component<platform::BoxCollider>();
  }
  platform::Collider& body() { return *body_; }

 private:
  platform::Collider* body_ = nullptr;
};

using support::joined;

class GuidedLevel : public ::testing::TestWithParam<int> {};

TEST_P(GuidedLevel, OpensWithItsLineThenTheFlyThroughSetsTheFixedLines) {
  const int level = GetParam();
  LevelWorld w(level);
  w.world().step_frames(2);
  // Level 0 opens with the story slides, which hold back the camera path and the objectives panel
  // until Continue is clicked. The click is queued, so it takes effect in the step that follows.
  if (level == 0) {
    w.world().queue_click(*GameManager::instance->story->Continue);
    w.world().step();
  }
  auto& line = w.object("HUD/ObjectivesPanel").need_component<game::NewObjectives>();
  w.world().step();
  ASSERT_EQ(line.sentence.size(), 10u);
  EXPECT_EQ(line.objectivesText->text, line.sentence.at(static_cast<std::size_t>(level)));
  EXPECT_FALSE(line.objectivesText->text.empty());

  // Each call event of the level's path replaces the line when the camera passes it.
  auto& path = GameManager::instance->CameraPath->child(level).need_component<platform::CameraPathAnimator>();
  // Comparing with the line before, not with fixed wording, means that two neighbouring events
  // must set different lines.
  std::string last = line.objectivesText->text;
  for (const auto& event : path.events) {
    // Moves to 0.05 s past the event. With an event at 4 s and the path at 3.05 s, the advance is
    // 1 s and ends at 4.05 s. This counts on the events being listed in order of time.
    support::advance_scaled(w.world(), event.time - path.elapsed() + 0.05);
    EXPECT_NE(line.objectivesText->text, last) << "level " << level << " at " << event.time << " s";
    last = line.objectivesText->text;
  }
  EXPECT_EQ(joined(w.problems()), "");
}

TEST_P(GuidedLevel, ItsInformationZoneTypesItsLine) {
  const int level = GetParam();
  LevelWorld w(level);
  w.play();
  GameManager& gm = *GameManager::instance;
  auto& zone = gm.Levels->child(level).find_child("InfoZone")->need_component<game::PlayerEvents>();
  EXPECT_EQ(zone.game_object().layer(), "IgnoreRaycast") << "a zone must not block the gaze or sight rays";
  const auto* volume = zone.get_component<platform::BoxCollider>();
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(volume->isTrigger);
  // The zone covers the player's start.
  const platform::Vec3 offset = gm.playerspawnpoint->child(level).transform().position() - zone.transform().position();
  EXPECT_LT(std::abs(offset.x), volume->size.x / 2);
  EXPECT_LT(std::abs(offset.z), volume->size.z / 2);

  // The gaze clears the line on every frame it meets nothing within its
  // reach, and a start need not face anything that near: only the zone speaks here.
  GameManager::instance->mainCamera->need_component<game::playerControls>().set_enabled(false);
  zone.on_trigger_enter(w.body());
  w.advance(2.0);
  EXPECT_EQ(gm.infoText->text, gm.sentence.at(static_cast<std::size_t>(level)));
  EXPECT_TRUE(gm.bulb.at(0)->enabled());
  zone.on_trigger_exit(w.body());
  EXPECT_EQ(gm.infoText->text, "");
  EXPECT_TRUE(gm.bulb.at(1)->enabled());
  EXPECT_EQ(joined(w.problems()), "");
}

// The end of Range is exclusive: levels 0 to 9 are run.
INSTANTIATE_TEST_SUITE_P(Levels, GuidedLevel, ::testing::Range(0, 10));

TEST(LevelTwoCountdown, WakesTheEnemyAndSetsItOnThePlayerAfterThirtySeconds) {
  LevelWorld w(2);
  w.play();
  GameManager& gm = *GameManager::instance;
  auto& timer = gm.mytimer->need_component<game::MyTimer>();
  w.world().step();
  EXPECT_EQ(timer.timerText->text, "0:30");
  auto& enemy = *gm.anim;
  // 30 less 20.5 leaves 9.5 s, shown as "0:9": the fraction is dropped and the seconds are not
  // padded to two digits. By now the enemy is awake but still has no target.
  w.advance(20.5);
  EXPECT_EQ(timer.timerText->text, "0:9");
  EXPECT_TRUE(enemy.get_bool("ready"));
  EXPECT_FALSE(gm.butcher->need_component<game::EnemySightNew>().target);
  // Brings the total to 30 s. Only at zero does the enemy get the player as its target, which is
  // why the target was checked as empty before.
  w.advance(9.5);
  EXPECT_EQ(timer.timerText->text, "0:0");
  EXPECT_TRUE(enemy.get_bool("ReadyToAttack"));
  EXPECT_EQ(gm.butcher->need_component<game::EnemySightNew>().target.get(), gm.player.get());
  EXPECT_EQ(joined(w.problems()), "");
}

TEST(LevelSevenSecretNote, TheDiaryZoneRevealsTheNoteWhichTypesOutAndWins) {
  LevelWorld w(7);
  w.play();
  GameManager& gm = *GameManager::instance;
  GameObject& note = *gm.Levels->child(7).find_child("SecretNote");
  EXPECT_FALSE(note.active_self());
  auto& zone = gm.Levels->child(7).find_child("DiaryZone")->need_component<game::PlayerEvents>();
  zone.on_trigger_enter(w.body());
  EXPECT_TRUE(note.active_in_hierarchy());
  auto& text = w.object("HUD/SecretNote").need_component<platform::Text>();
  // The first letter is typed within the trigger call itself, before another frame has run.
  EXPECT_EQ(text.text.size(), 1u);
  // Three seconds finish most of the note, but the win waits for a further delay after the typing.
  // Both halves are checked, so neither an instant win nor a missing one passes.
  w.advance(3.0);
  EXPECT_GT(text.text.size(), 40u);
  EXPECT_FALSE(UIManager::instance->winPanel->active_self());
  w.advance(3.0);
  EXPECT_TRUE(UIManager::instance->winPanel->active_self());
  // Winning level 7 unlocks the next one, 7 + 1 = 8.
  EXPECT_EQ(w.world().preferences().get_int("UnlockedLevel"), 8);
  EXPECT_EQ(joined(w.problems()), "");
}

TEST(LevelZeroPawPrints, WavesRunAlongThemFromTheStart) {
  LevelWorld w(0);
  w.world().step_frames(2);
  auto& trail = GameManager::instance->Levels->child(0).find_child("Footprints")->need_component<game::Trail>();
  // A wave launches its successor on reaching the sprite with index NextRound, so that index must
  // exist: with NextRound 8, at least nine sprites are needed.
  ASSERT_GT(trail.Pair.size(), static_cast<std::size_t>(trail.NextRound)) << "the waves would stop after one";
  w.advance(30.0);
  EXPECT_GE(trail.routine_count(), 1u);
  std::size_t faded = 0;
  // Counts the sprites that stand at the faded colour. After 30 s some must be faded and some not,
  // which shows that waves of both kinds are still passing along the row.
  for (const auto& sprite : trail.Pair) faded += sprite->color == trail.Alpha ? 1 : 0;
  EXPECT_GT(faded, 0u);
  EXPECT_LT(faded, trail.Pair.size());
}

}  // namespace
