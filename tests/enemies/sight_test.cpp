// The enemy's state machine: the start delay, the sight rays (distance,
// walls, doorways), the patrol's waypoints, the sphere's investigations and
// leaving, the attack's grip, and what a new activation keeps.

#include <gtest/gtest.h>

#include <ostream>

#include "enemies/enemy_fixture.h"
#include "flow/UIManager.h"
#include "platform/navigation_agent.h"
#include "platform/rigidbody.h"
#include "player/cameraMove.h"

namespace {

using enemy_test::EnemySetup;
using enemy_test::EnemyWorld;
using enemy_test::wall;
using game::EnemySightNew;
using platform::Vec3;

platform::NavigationAgent& agent(EnemyWorld& w) { return w.enemy().need_component<platform::NavigationAgent>(); }
platform::Animator& anim(EnemyWorld& w) { return w.enemy().need_component<platform::Animator>(); }

// Sight works from the first frame, but the steps that act on a state wait 5 s. The agent's speed
// and the weight of animator layer 1 show whether such a step has run.
TEST(EnemyStart, NoStepForFiveSecondsWhileSightAlreadyChangesTheState) {
  EnemySetup s;
  s.player = {0, 0, 20};  // straight ahead, in sight
  EnemyWorld w(s);
  w.activate();
  w.step();
  EXPECT_EQ(w.sight().state, EnemySightNew::CHASE);
  EXPECT_EQ(w.sight().target.get(), &w.player());
  const float default_speed = agent(w).speed;
  // One frame and 4.9 s stay under the 5 s delay; the further 0.2 s below pass it, and the chase
  // step then sets speed, layer weight and destination.
  w.advance(4.9);
  EXPECT_EQ(agent(w).speed, default_speed) << "a state step ran during the delay";
  EXPECT_EQ(anim(w).layer_weight(1), 0.0f);
  w.advance(0.2);
  EXPECT_EQ(agent(w).speed, w.sight().chaseSpeed);
  EXPECT_EQ(anim(w).layer_weight(1), 1.0f);
  EXPECT_EQ(agent(w).destination, Vec3(0, 0, 20));
}

struct SightCase {
  const char* name;
  Vec3 player;
  nlohmann::json extra;
  // An int rather than the state enum, so that -1 can mark the cases where nothing is seen.
  int state;  // expected after one physics step; -1: no sighting (PATROL, no target)
  // GoogleTest finds this through argument-dependent lookup and prints the name on a failure,
  // since the test's own name holds only an index.
  friend void PrintTo(const SightCase& c, std::ostream* os) { *os << c.name; }
};

class Sighting : public ::testing::TestWithParam<SightCase> {};

// Three frames are enough without waiting out the start delay, because sight sets state and target
// during it. The enemy also stays put and keeps facing +z meanwhile, which the positions in the
// cases rely on.
TEST_P(Sighting, DecidesByTheFirstHitOfThreeRaysAndTheDistance) {
  EnemySetup s;
  s.player = GetParam().player;
  s.extra = GetParam().extra;
  s.sphere_radius = 0.5f;  // out of the way: sight alone decides
  EnemyWorld w(s);
  w.activate();
  w.step(3);
  if (GetParam().state < 0) {
    EXPECT_EQ(w.sight().state, EnemySightNew::PATROL);
    EXPECT_FALSE(w.sight().target);
  } else {
    EXPECT_EQ(w.sight().state, GetParam().state);
    EXPECT_EQ(w.sight().target.get(), &w.player());
  }
}

// The limit of attackDistance is inclusive: 2.5 attacks, 2.6 chases. A player at (4, 0, 10) is
// about 22 degrees off, so its 0.8 wide box lies between the straight ray and the 45 degree one.
// The single wall covers x -3 to 3 and blocks the middle ray; the doorway's two walls cover -5 to
// -1 and 1 to 5, which leaves x 0 open. The generated names use the index because GoogleTest
// allows no spaces or punctuation in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sighting,
    ::testing::Values(
        SightCase{"exactly attackDistance ahead: attack", {0, 0, 2.5f}, nlohmann::json::array(), EnemySightNew::ATTACK},
        SightCase{"just beyond attackDistance: chase", {0, 0, 2.6f}, nlohmann::json::array(), EnemySightNew::CHASE},
        SightCase{"45 degrees to the right", {10, 0, 10}, nlohmann::json::array(), EnemySightNew::CHASE},
        SightCase{"45 degrees to the left", {-10, 0, 10}, nlohmann::json::array(), EnemySightNew::CHASE},
        SightCase{"between the rays: unseen", {4, 0, 10}, nlohmann::json::array(), -1},
        SightCase{"behind: unseen", {0, 0, -10}, nlohmann::json::array(), -1},
        SightCase{"beyond sightDistance: unseen", {0, 0, 61}, nlohmann::json::array(), -1},
        SightCase{"through a wall: unseen", {0, 0, 20}, nlohmann::json::array({wall({0, 5, 10}, {6, 12, 0.2f})}), -1},
        SightCase{"through a doorway in the wall: seen",
                  {0, 0, 20},
                  nlohmann::json::array({wall({-3, 5, 10}, {4, 12, 0.2f}), wall({3, 5, 10}, {4, 12, 0.2f})}),
                  EnemySightNew::CHASE}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

// The whole test runs within the start delay, so no chase step turns the enemy after the player.
// The player never enters the 0.5 sphere either, so no exit event can clear the target.
TEST(EnemySight, LosingSightKeepsTheChase) {
  EnemySetup s;
  s.player = {0, 0, 20};
  s.sphere_radius = 0.5f;
  EnemyWorld w(s);
  w.activate();
  w.step();
  ASSERT_EQ(w.sight().state, EnemySightNew::CHASE);
  w.move_player({0, 0, -20});
  w.step(3);
  EXPECT_EQ(w.sight().state, EnemySightNew::CHASE);
  EXPECT_EQ(w.sight().target.get(), &w.player());
}

// Patrol ---------------------------------------------------------------------------------

struct PatrolCase {
  const char* name;
  float next_at;      // distance of waypoint 1 from the enemy (on x)
  bool gives_orders;  // a destination toward waypoint 1
  friend void PrintTo(const PatrolCase& c, std::ostream* os) { *os << c.name; }
};

class PatrolReach : public ::testing::TestWithParam<PatrolCase> {};

// The limit is inclusive: a waypoint at exactly 10 is passed over without a destination, while one
// at 10.01 is walked to at patrolSpeed.
TEST_P(PatrolReach, AWaypointWithinTenCountsAsReached) {
  EnemySetup s;
  s.waypoints = {{0, 0, 0}, {GetParam().next_at, 0, 0}};
  EnemyWorld w(s);
  w.activate();
  w.advance(5.0);
  // Waypoint 0 is where the enemy stands: reached, so it turns to waypoint 1.
  w.step(2);
  if (GetParam().gives_orders) {
    EXPECT_EQ(w.sight().way_point_index(), 1);
    EXPECT_EQ(agent(w).destination, Vec3(GetParam().next_at, 0, 0));
    EXPECT_EQ(agent(w).speed, w.sight().patrolSpeed);
  } else {
    // Both waypoints count as reached here, so the index moves on without an order; only the
    // destination tells the cases apart.
    EXPECT_NE(agent(w).destination, Vec3(GetParam().next_at, 0, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PatrolReach,
                         ::testing::Values(PatrolCase{"exactly 10: reached", 10.0f, false},
                                           PatrolCase{"just beyond 10: walked to", 10.01f, true}),
                         [](const auto& p) { return "case" + std::to_string(p.index); });

// The index goes from 0 to 1, which is past the single slot, and back to 0. The patrolSpeed check
// shows that patrol steps did run, so the unchanged destination is not just the start delay.
TEST(Patrol, ASingleWaypointWrapsEveryFrameWithoutOrders) {
  EnemySetup s;
  s.waypoints = {{0, 0, 0}};
  s.slots = 1;
  EnemyWorld w(s);
  w.activate();
  const Vec3 before = agent(w).destination;
  w.advance(5.0);
  w.step(5);
  EXPECT_EQ(w.sight().way_point_index(), 0);
  EXPECT_EQ(agent(w).destination, before);
  EXPECT_EQ(agent(w).speed, w.sight().patrolSpeed);
}

// The target is set by hand while the player stands at z -40, behind the enemy, so sight cannot
// switch the state. Without a target, this patrol would head for (30, 0, 0).
TEST(Patrol, WithTargetStillSetGivesNoOrders) {
  EnemySetup s;
  s.waypoints = {{0, 0, 0}, {30, 0, 0}};
  EnemyWorld w(s);
  w.activate();
  w.sight().target = &w.player();
  w.advance(5.1);
  EXPECT_EQ(w.sight().state, EnemySightNew::PATROL);
  EXPECT_NE(agent(w).destination, Vec3(30, 0, 0));
}

// The sphere -------------------------------------------------------------------------------

TEST(Investigation, StandsFacingTheEntryPointThenPatrolsAfterTheWait) {
  EnemySetup s;
  s.player = {0, 0, -40};
  EnemyWorld w(s);
  w.activate();
  w.advance(5.1);
  // At distance 3 the player is inside the default sphere radius of 4, while the start position at
  // z -40 is outside it, so this move causes an entry.
  w.move_player({0, 0, -3});  // inside the sphere, behind: unseen
  // The entry came with the frame's physics step; its state step followed.
  ASSERT_EQ(w.sight().state, EnemySightNew::INVESTIGATE);
  EXPECT_EQ(w.sight().investigateSpot, Vec3(0, 0, -3));
  EXPECT_TRUE(anim(w).get_bool("Investigate"));
  // A destination equal to its own position keeps the enemy standing while it turns.
  EXPECT_EQ(agent(w).destination, w.enemy().transform().position());
  EXPECT_NEAR(w.enemy().transform().forward().z, -1.0f, 1e-4f) << "faces the entry point";
  // Facing the player now, the enemy sees it: an investigation lasts only unseen.
  w.step();
  // The player is 3 away, more than attackDistance (2.5), so the sighting gives a chase and not an
  // attack.
  EXPECT_EQ(w.sight().state, EnemySightNew::CHASE);
}

// Running out sets the timer to zero, but leaving the sphere does not. With 4 s already spent, the
// second visit lasts about 6 s: 5.8 s bring the timer to 9.8, still investigating, and 0.4 s more
// take it past 10.
TEST(Investigation, EndsAfterInvestigateWaitAndAnInterruptedOneKeepsItsTimer) {
  EnemySetup s;
  s.player = {0, 0, -40};
  // The wall at z -1.5 blocks the rays once the enemy has turned round, but not the sphere's
  // overlap. json::array keeps a single wall as a list of one, which the fixture's loop over
  // `extra` needs.
  s.extra = nlohmann::json::array({wall({0, 5, -1.5f}, {6, 12, 0.2f})});  // keeps the player unseen
  EnemyWorld w(s);
  w.activate();
  w.advance(5.1);
  w.move_player({0, 0, -3});
  ASSERT_EQ(w.sight().state, EnemySightNew::INVESTIGATE);
  w.advance(4.0);
  const float spent = w.sight().timer;
  EXPECT_NEAR(spent, 4.0f, 0.1f);
  // Leaving ends it early: patrol, no target, and the timer kept.
  w.move_player({0, 0, -40});
  w.step();
  EXPECT_EQ(w.sight().state, EnemySightNew::PATROL);
  EXPECT_FALSE(w.sight().target);
  EXPECT_NEAR(w.sight().timer, spent, 0.05f);
  // The next investigation ends that much sooner.
  w.move_player({0, 0, -3});
  w.advance(10.0 - spent - 0.2);
  EXPECT_EQ(w.sight().state, EnemySightNew::INVESTIGATE);
  w.advance(0.4);
  EXPECT_EQ(w.sight().state, EnemySightNew::PATROL);
  EXPECT_EQ(w.sight().timer, 0.0f);
  EXPECT_FALSE(anim(w).get_bool("Investigate"));
}

// Facing a point: the investigation's entry point and the attacked player stand
// higher than the enemy's feet (the player's origin is 1 m up in the levels).
struct FacingCase {
  const char* name;
  bool attack;  // onAttack faces the player; otherwise onInvestigate faces the spot
  Vec3 point;   // the spot, or where the player stands
  Vec3 facing;  // expected forward afterwards; kStartFacing where the point gives no direction
  friend void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }
};

const Vec3 kStartFacing{0.5f, 0, 0.8660254f};  // 30 degrees to the right of +z

class Facing : public ::testing::TestWithParam<FacingCase> {};

TEST_P(Facing, TurnsAboutWorldUpOnlyAndStaysUpright) {
  const FacingCase& c = GetParam();
  EnemySetup s;
  s.sphere_radius = 0.5f;  // the player standing close must not start an investigation
  EnemyWorld w(s);
  w.activate();
  w.step();
  w.enemy().transform().set_rotation(platform::euler({0, 30, 0}));
  if (c.attack) {
    w.player().transform().set_position(c.point);
    w.sight().target = &w.player();
    w.sight().onAttack();
  } else {
    w.sight().investigateSpot = c.point;
    w.sight().onInvestigate();
  }
  const platform::Transform& t = w.enemy().transform();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(t.up()[i], platform::axis::up[i], 1e-5f) << "leans: up axis " << i;
    EXPECT_NEAR(t.forward()[i], c.facing[i], 1e-5f) << "forward axis " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Facing,
    ::testing::Values(FacingCase{"investigates a spot above and behind", false, {0, 1, -3}, {0, 0, -1}},
                      FacingCase{"investigates a spot below to the right", false, {3, -2, 0}, {1, 0, 0}},
                      FacingCase{"investigates a spot straight above", false, {0, 5, 0}, kStartFacing},
                      FacingCase{"investigates a spot straight below", false, {0, -5, 0}, kStartFacing},
                      FacingCase{"attacks a player above to the left", true, {-2, 1, 2}, {-0.7071068f, 0, 0.7071068f}},
                      FacingCase{"attacks a player straight above", true, {0, 3, 0}, kStartFacing}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

TEST(Investigation, ARaisedEntryPointLeavesTheSightAlongTheFloor) {
  EnemySetup s;
  EnemyWorld w(s);
  w.activate();
  w.advance(5.1);
  w.move_player({0, 1, -3});  // enters 1 m above the enemy's feet, behind it
  ASSERT_EQ(w.sight().state, EnemySightNew::INVESTIGATE);
  // Out of the sphere and far off along the line the enemy now faces: its
  // level rays still reach the player (a tilted enemy's rays pass above it).
  w.move_player({0, 1, -30});
  w.step();
  EXPECT_EQ(w.sight().state, EnemySightNew::CHASE);
  EXPECT_EQ(w.sight().target.get(), &w.player());
}

// Leaving is judged by tag, so the decoy's exit drops a target that is really the player, who has
// not moved.
TEST(TriggerSphere, AnotherObjectWithThePlayersTagLeavingClearsTheTarget) {
  EnemySetup s;
  s.player = {0, 0, 20};
  s.extra = nlohmann::json::array({[] {
    nlohmann::json decoy = {{"name", "Decoy"}, {"tag", "Player"}, {"position", {0, 0, -2}}};
    decoy["components"] = {{{"class", "SphereCollider"}, {"fields", {{"radius", 0.2}}}}};
    return decoy;
  }()});
  EnemyWorld w(s);
  w.activate();
  w.step();
  ASSERT_EQ(w.sight().state, EnemySightNew::CHASE);
  // The decoy entered with the enemy's first physics step (not the player: no investigation).
  w.object("World/Decoy").transform().set_position({0, 0, -30});
  // Just one frame: the player still stands in view at z 20, so a later sight check could start
  // the chase again.
  w.step();
  EXPECT_EQ(w.sight().state, EnemySightNew::PATROL);
  EXPECT_FALSE(w.sight().target);
}

// The attack --------------------------------------------------------------------------------

struct AttackCase {
  int level;
  bool hides_spray;
  friend void PrintTo(const AttackCase& c, std::ostream* os) { *os << "level " << c.level; }
};

class Attack : public ::testing::TestWithParam<AttackCase> {};

// At z 2 the player is within attackDistance, so sight picks ATTACK at once and the attack step
// follows when the 5 s delay is over.
TEST_P(Attack, PinsThePlayerAndTurnsTheDeathCameraToTheEnemy) {
  EnemySetup s;
  s.level = GetParam().level;
  s.player = {0, 0, 2};
  EnemyWorld w(s);
  // The button and the can are switched on first; otherwise finding them off at level 3 would
  // prove nothing.
  game::UIManager::instance->sprayBtn->set_active(true);
  w.gm().HandObjects[1]->set_active(true);
  w.activate();
  w.advance(5.1);
  ASSERT_EQ(w.sight().state, EnemySightNew::ATTACK);
  EXPECT_TRUE(anim(w).get_bool("attack"));
  EXPECT_EQ(anim(w).layer_weight(2), 1.0f);
  EXPECT_EQ(agent(w).speed, 0.1f);
  // The fixture's scene gives the player's body isKinematic false, so true here is a change made
  // since.
  EXPECT_TRUE(w.player().need_component<platform::Rigidbody>().isKinematic);
  EXPECT_TRUE(w.enemy().need_component<platform::Rigidbody>().isKinematic);
  auto& camera = w.gm().deadCamera->game_object().need_component<game::cameraMove>();
  EXPECT_TRUE(camera.enabled());
  EXPECT_EQ(camera.currentview.get(), &w.enemy());
  EXPECT_EQ(game::UIManager::instance->sprayBtn->active_self(), !GetParam().hides_spray);
  EXPECT_EQ(w.gm().HandObjects[1]->active_self(), !GetParam().hides_spray);
}

INSTANTIATE_TEST_SUITE_P(Levels, Attack, ::testing::Values(AttackCase{1, false}, AttackCase{3, true}),
                         [](const auto& p) { return "level" + std::to_string(p.param.level); });

// Index 1 comes from a real patrol step, as waypoint 0 lies under the enemy. Timer, target and
// state are then set by hand to values that activation would visibly overwrite.
TEST(Activation, ANewOneRestartsTheDelayAndKeepsIndexTimerAndTarget) {
  EnemySetup s;
  s.waypoints = {{0, 0, 0}, {30, 0, 0}, {60, 0, 0}};
  s.slots = 3;
  EnemyWorld w(s);
  w.activate();
  w.advance(5.1);
  ASSERT_EQ(w.sight().way_point_index(), 1);
  w.sight().timer = 3.0f;
  w.sight().target = &w.player();
  w.sight().state = EnemySightNew::CHASE;
  w.enemy().set_active(false);
  w.enemy().set_active(true);
  // No frame runs between switching on and these checks, so the activation itself puts the state
  // back to PATROL.
  EXPECT_EQ(w.sight().state, EnemySightNew::PATROL);
  EXPECT_EQ(w.sight().way_point_index(), 1);
  EXPECT_EQ(w.sight().timer, 3.0f);
  EXPECT_EQ(w.sight().target.get(), &w.player());
  EXPECT_EQ(w.sight().waypoints[2].get(), &w.object("World/EnemySpawns/Entry1/Point2"));
  EXPECT_EQ(w.sight().heightMultiplier, 7.51f);
}

// The player is in view at z 20, so without enemyDie the chase step after 5 s would change both
// the speed and the weight of layer 1.
TEST(Defeated, StateStepsDoNothingOnceEnemyDieIsSet) {
  EnemySetup s;
  s.player = {0, 0, 20};
  EnemyWorld w(s);
  w.activate();
  w.gm().enemyDie = true;
  const float speed = agent(w).speed;
  w.advance(5.5);
  EXPECT_EQ(agent(w).speed, speed);
  EXPECT_EQ(anim(w).layer_weight(1), 0.0f);
}

}  // namespace
