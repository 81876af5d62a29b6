// Defeating the enemy and the dolls: the shared hit handling by particles and
// by the spray ray, the doll hide sequence up to the last doll, two hits in
// one hide, the hammer, and the spray and attack buttons.

#include <gtest/gtest.h>

#include <ostream>

#include "enemies/enemy_fixture.h"
#include "flow/UIManager.h"
#include "platform/navigation_agent.h"

namespace {

using enemy_test::EnemySetup;
using enemy_test::EnemyWorld;
using game::EnemySightNew;
using nlohmann::json;
using platform::Vec3;

platform::GameObject& doll(EnemyWorld& w, int i) { return w.object("World/Dolls/Doll" + std::to_string(i)); }
EnemySightNew& marks(platform::GameObject& o) { return o.need_component<EnemySightNew>(); }
bool won(EnemyWorld&) { return game::UIManager::instance->winPanel->active_self(); }

// The common setup for the tests below: the player is put far off at z -40 and the enemy's sphere
// is kept small. A test that needs something else changes the result before building its world, as
// the hammer's does with the radius.
EnemySetup level(int n) {
  EnemySetup s;
  s.level = n;
  s.player = {0, 0, -40};
  s.sphere_radius = 0.5f;
  return s;
}

TEST(HitHandling, IgnoresObjectsNotTaggedEnemyAndTheAlreadyDefeated) {
  EnemyWorld w(level(1));
  w.activate();
  w.gm().EnemyDie(&w.player());
  marks(w.enemy()).AIDeath = true;
  w.gm().EnemyDie(&w.enemy());
  // Winning comes 3 s after a real defeat, so waiting 4 s also rules out a win that was wrongly
  // set going and would show up late.
  w.advance(4.0);
  EXPECT_FALSE(w.gm().enemyDie);
  EXPECT_TRUE(marks(w.enemy()).enabled());
  EXPECT_FALSE(won(w));
}

TEST(HitHandling, OutsideTheDollLevelsDefeatsTheEnemyWhereItStandsAndWinsThreeSecondsLater) {
  EnemyWorld w(level(1));
  w.activate();
  w.enemy().transform().set_position({3, 0, 4});
  w.gm().EnemyDie(&doll(w, 0));  // any "Enemy" object: the level decides what dies
  auto& agent = w.enemy().need_component<platform::NavigationAgent>();
  EXPECT_TRUE(w.gm().enemyDie);
  EXPECT_FALSE(marks(w.enemy()).enabled());
  EXPECT_TRUE(agent.isStopped);
  // The agent is sent to the spot where it already stands, with its speed at zero, so that nothing
  // is left to carry the body onwards.
  EXPECT_EQ(agent.destination, Vec3(3, 0, 4));
  EXPECT_EQ(agent.velocity, Vec3(0, 0, 0));
  EXPECT_TRUE(w.enemy().need_component<platform::Animator>().is_trigger_set("Die"));
  EXPECT_EQ(w.enemy().need_component<platform::Animator>().layer_weight(0), 0.0f);
  // The mark goes on the object that was hit, while the stopping and the dying above fall to the
  // enemy.
  EXPECT_TRUE(marks(doll(w, 0)).AIDeath);
  EXPECT_TRUE(doll(w, 0).active_self()) << "no doll hides outside the doll levels";
  // 2.9 s and then 0.2 s more put the win between 2.9 and 3.1 s after the hit.
  w.advance(2.9);
  EXPECT_FALSE(won(w));
  w.advance(0.2);
  EXPECT_TRUE(won(w));
}

TEST(DollLevel, EachHitHidesTheDollInPlayAndTheFifthWins) {
  EnemyWorld w(level(6));
  w.activate();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(doll(w, i).active_self()) << "doll " << i;
    w.gm().EnemyDie(&doll(w, i));
    EXPECT_TRUE(doll(w, i).need_component<platform::Animator>().is_trigger_set("Die"));
    EXPECT_TRUE(w.log_contains(std::to_string(i)));
    // A hide takes two seconds and is checked at both halves: after the first the doll is gone and
    // the puff stands in its place, after the second the puff is off and the doll is counted.
    w.advance(1.0);
    EXPECT_FALSE(doll(w, i).active_self());
    EXPECT_TRUE(w.object("World/Puff").active_self());
    EXPECT_EQ(w.object("World/Puff").transform().position(), doll(w, i).transform().position());
    EXPECT_FALSE(w.gm().enemyDie);
    w.advance(1.0);
    EXPECT_FALSE(w.object("World/Puff").active_self());
    EXPECT_EQ(w.gm().enemyCount, i + 1);
    EXPECT_EQ(won(w), false) << "before the win routine's 3 s";
  }
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(doll(w, i).active_self());
  // Two seconds have already passed since the fifth hit, so this makes 3.1 s in all.
  w.advance(1.1);
  EXPECT_TRUE(won(w));
  // Past the last doll nothing more is taken.
  w.gm().EnemyDie(&w.enemy());
  w.advance(2.5);
  // With all five dolls counted, a further hit changes neither the count nor the mark on the
  // object hit.
  EXPECT_EQ(w.gm().enemyCount, 5);
  EXPECT_FALSE(marks(w.enemy()).AIDeath);
}

TEST(DollLevel, TwoHitsInOneHideCountOneDoll) {
  EnemyWorld w(level(7));
  w.activate();
  w.gm().EnemyDie(&doll(w, 0));
  // Half a second falls well inside the two-second hide, so the next hit arrives while the first
  // is still being worked off.
  w.advance(0.5);
  w.gm().EnemyDie(&w.enemy());  // the hunting enemy is tagged "Enemy" too
  w.advance(2.0);
  EXPECT_EQ(w.gm().enemyCount, 1);
  EXPECT_TRUE(doll(w, 1).active_self());
  EXPECT_FALSE(marks(w.enemy()).AIDeath) << "the hit during the hide was not taken";
  EXPECT_TRUE(marks(w.enemy()).enabled()) << "doll hits never stop the enemy";
  // Taken now: it defeats the doll in play.
  w.gm().EnemyDie(&w.enemy());
  w.advance(2.1);
  // The hit object only carries the mark. The doll counted is the one in play, here doll 1.
  EXPECT_EQ(w.gm().enemyCount, 2);
  EXPECT_TRUE(marks(w.enemy()).AIDeath);
  EXPECT_LE(w.gm().enemyCount, w.gm().maxEnemyCount);
}

// The spray ray --------------------------------------------------------------------------

json nozzle(Vec3 at) {
  // The nozzle starts switched off because switching it on is what casts the ray, and the test has
  // to choose that moment.
  json n = {{"name", "Nozzle"}, {"active", false}, {"position", {at.x, at.y, at.z}}, {"rotation", {0, 0, 0}}};
  // The extra pair of braces makes this an array with one object in it, which is the form a
  // component list takes.
  n["components"] = {{{"class", "sprayNew"}}};
  return n;
}

struct RayCase {
  int level;
  bool doll_hides;  // the doll branch; else the enemy branch
  // Lets the test framework print a failing case by its level.
  friend void PrintTo(const RayCase& c, std::ostream* os) { *os << "level " << c.level; }
};

class SprayRay : public ::testing::TestWithParam<RayCase> {};

TEST_P(SprayRay, TakesTheDollBranchInLevelsFiveAndSevenOnly) {
  EnemySetup s = level(GetParam().level);
  s.extra = json::array({nozzle({-20, 0.5f, 2})});  // 8 in front of doll 0, which stands at (-20, 0, 10)
  EnemyWorld w(s);
  w.activate();
  w.object("World/Nozzle").set_active(true);
  // No frame has run since the nozzle came on, so the ray is cast and its hit handled within the
  // activation itself.
  EXPECT_TRUE(marks(doll(w, 0)).AIDeath);
  EXPECT_EQ(w.gm().enemyDie, !GetParam().doll_hides);
  w.object("World/Nozzle").set_active(false);  // released at once: the routines run on
  // At 2.1 s a doll's two-second hide is complete and the enemy's three-second win is still to
  // come. One more second tells the two branches apart, since only the enemy's leads to a win.
  w.advance(2.1);
  EXPECT_EQ(w.gm().enemyCount, GetParam().doll_hides ? 1 : 0);
  EXPECT_EQ(won(w), false);
  w.advance(1.0);
  EXPECT_EQ(won(w), !GetParam().doll_hides);
}

// Level 6 hides dolls when hits come through EnemyDie, as the doll tests show, yet the ray takes
// the enemy branch there.
INSTANTIATE_TEST_SUITE_P(Levels, SprayRay,
                         ::testing::Values(RayCase{5, true}, RayCase{7, true}, RayCase{6, false}, RayCase{1, false}),
                         [](const auto& p) { return "level" + std::to_string(p.param.level); });

TEST(SprayRay, IsCastOncePerActivationAndReachesFifteen) {
  EnemySetup s = level(5);
  s.extra = json::array({nozzle({-20, 0.5f, -5.5f})});  // 15.5 from doll 0
  EnemyWorld w(s);
  w.activate();
  w.object("World/Nozzle").set_active(true);
  EXPECT_FALSE(marks(doll(w, 0)).AIDeath) << "out of reach";
  // From z 0 the doll at z 10 is within reach, so only the lack of a fresh activation can explain
  // why it is still unmarked.
  w.object("World/Nozzle").transform().set_position({-20, 0.5f, 0});
  w.object("World/Nozzle").set_active(true);  // already on: no new ray
  w.step();
  EXPECT_FALSE(marks(doll(w, 0)).AIDeath);
  w.object("World/Nozzle").set_active(false);
  w.object("World/Nozzle").set_active(true);
  EXPECT_TRUE(marks(doll(w, 0)).AIDeath);
}

// Particles --------------------------------------------------------------------------------

TEST(SprayParticles, HitsReachEnemyDie) {
  EnemySetup s = level(6);
  json effect = {{"name", "Effect"}, {"position", {-20, 0.5, 6}}, {"active", false}};
  // With no cone angle the particles fly straight from z 6 towards the doll at z 10. At speed 10
  // they need about 0.4 s, well inside the first second.
  effect["components"] = {{{"class", "ParticleSystem"},
                           {"fields", {{"collides", true}, {"coneAngle", 0}, {"speed", 10}, {"emissionRate", 20}}}},
                          {{"class", "CheckParticleCol"}}};
  s.extra = json::array({effect});
  EnemyWorld w(s);
  w.activate();
  w.object("World/Effect").set_active(true);
  w.advance(1.0);
  EXPECT_TRUE(marks(doll(w, 0)).AIDeath);
  // The particles fly on into doll 0 while it dies: one doll, not more.
  w.advance(1.6);
  EXPECT_EQ(w.gm().enemyCount, 1);
}

// The hammer ---------------------------------------------------------------------------------

TEST(Hammer, StrikesTheEnemysBodyNotItsSphereAndWinsFourSecondsLater) {
  EnemySetup s = level(9);
  s.sphere_radius = 6.0f;
  // The head starts about 5.1 units from the origin, inside the sphere's radius of 6 but clear of
  // the body. Moving it to z 0 brings it into the body.
  json head = {{"name", "HammerHead"}, {"position", {0, 1, -5}}, {"layer", "IgnoreRaycast"}};
  head["components"] = {{{"class", "BoxCollider"}, {"fields", {{"isTrigger", true}, {"size", {0.5, 0.5, 0.5}}}}},
                        {{"class", "hammerHit"}}};
  s.extra = json::array({head});
  EnemyWorld w(s);
  w.activate();
  w.step(3);  // inside the sphere only
  EXPECT_FALSE(w.gm().enemyDie);
  w.object("World/HammerHead").transform().set_position({0, 1, 0});
  w.step();
  EXPECT_TRUE(w.gm().enemyDie);
  EXPECT_FALSE(marks(w.enemy()).enabled());
  EXPECT_TRUE(w.object("World/Butcher/Destroy").active_self());
  EXPECT_TRUE(w.enemy().need_component<platform::NavigationAgent>().isStopped);
  w.advance(3.0);
  EXPECT_FALSE(w.enemy().active_self());
  EXPECT_FALSE(won(w));
  // This brings the total to 4.05 s, just past the four-second delay, which is a second longer
  // than for other defeats.
  w.advance(1.05);
  EXPECT_TRUE(won(w));
}

// The buttons -----------------------------------------------------------------------------------

TEST(Buttons, SprayAndAttackPressAndRelease) {
  EnemyWorld w(level(6));
  game::GameManager& gm = w.gm();
  platform::GameObject& can = *gm.HandObjects[1];
  auto& can_anim = can.need_component<platform::Animator>();
  gm.throwSpray();
  EXPECT_TRUE(can.child(2).active_self());
  EXPECT_TRUE(can_anim.get_bool("spray"));
  // The button's flag runs opposite to the can's: pressing clears it and releasing sets it. The
  // attack button and the hammer below behave the same way.
  EXPECT_FALSE(gm.buttonsAnimator->get_bool("spray"));
  gm.stopSpray();
  EXPECT_FALSE(can.child(2).active_self());
  EXPECT_FALSE(can_anim.get_bool("spray"));
  EXPECT_TRUE(gm.buttonsAnimator->get_bool("spray"));
  gm.attack();
  EXPECT_TRUE(gm.hammer->get_bool("hammerHit"));
  EXPECT_FALSE(gm.buttonsAnimator->get_bool("attack"));
  gm.stopAttack();
  EXPECT_FALSE(gm.hammer->get_bool("hammerHit"));
  EXPECT_TRUE(gm.buttonsAnimator->get_bool("attack"));
}

}  // namespace
