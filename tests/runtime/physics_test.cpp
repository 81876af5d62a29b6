// The physics facility on Bullet: what ray casts hit and name, trigger enter
// and leave reports (steady at a volume's boundary; none among colliders that
// never move), bodies following the game's transforms, and bad input.

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "runtime/bullet_physics.h"
#include "support/world_fixture.h"

namespace {

using platform::Vec3;

/// Notes the trigger reports its object gets, as "<object> enter <other>".
class TriggerRecorder : public platform::Component {
 public:
  // One list for all recorders in all worlds, kept in call order. It outlives a world, so a test
  // has to empty it before it expects anything of its own.
  static std::vector<std::string>& notes() {
    static std::vector<std::string> n;
    return n;
  }
  void on_trigger_enter(platform::Collider& other) override {
    // Names the object that carries the other collider, which need not be the one that carries its
    // body.
    notes().push_back(game_object().name() + " enter " + other.game_object().name());
  }
  void on_trigger_exit(platform::Collider& other) override {
    notes().push_back(game_object().name() + " exit " + other.game_object().name());
  }
  // No fields to set from a scene, so the scenes give this class by name alone.
  static void describe(platform::ClassBuilder<TriggerRecorder>&) {}
};

/// Switches its own object off when something enters, like a pick-up spot.
class VanishOnEnter : public platform::Component {
 public:
  // Runs inside the physics step's own reporting, so the pair being reported ends while its enter
  // is still being told.
  void on_trigger_enter(platform::Collider&) override { game_object().set_active(false); }
  static void describe(platform::ClassBuilder<VanishOnEnter>&) {}
};

// Each note ends in a newline and an empty list gives "", so a whole sequence, or silence, can be
// compared as one string.
std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s + "\n";
  return out;
}

class PhysicsTest : public ::testing::Test {
 protected:
  // The scenes name these classes as strings, so they are registered before a test opens one.
  void SetUp() override {
    support::WorldFixture::register_class<TriggerRecorder>("TriggerRecorder");
    support::WorldFixture::register_class<VanishOnEnter>("VanishOnEnter");
    // The list is static and may still hold notes from a test that ran before.
    TriggerRecorder::notes().clear();
  }
  // Empties the list as it reads it, so each check sees just what was reported since the last one.
  std::string take_notes() {
    std::string s = joined(TriggerRecorder::notes());
    TriggerRecorder::notes().clear();
    return s;
  }
  support::WorldFixture f;
};

// A corridor along +Z from the origin: things to meet at known distances.
constexpr const char* ray_scene = R"({"format": 1, "objects": [
  {"name": "Shell", "position": [0, 0, 0], "components": [{"class": "BoxCollider", "fields": {"size": [2, 2, 2]}}]},
  {"name": "Veil", "layer": "IgnoreRaycast", "position": [0, 0, 3],
   "components": [{"class": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 0.2]}}]},
  {"name": "Crate", "tag": "pickUps", "position": [0, 0, 5], "components": [{"class": "Rigidbody", "fields": {"isKinematic": true}}],
   "children": [{"name": "Lid", "tag": "Untagged", "position": [0, 0, 0],
                 "components": [{"class": "BoxCollider", "fields": {"size": [1, 1, 1]}}]}]},
  {"name": "Zone", "position": [3, 0, 6], "components": [{"class": "SphereCollider", "fields": {"isTrigger": true, "radius": 1}}]},
  {"name": "Wall", "position": [0, 0, 20], "components": [{"class": "BoxCollider", "fields": {"size": [10, 10, 1]}}]},
  {"name": "Pillar", "position": [-3, 0, 8], "rotation": [0, 0, 90],
   "components": [{"class": "CapsuleCollider", "fields": {"radius": 0.5, "height": 3}}]},
  {"name": "Broken", "position": [6, 0, 0], "components": [{"class": "BoxCollider", "fields": {"size": [0, 1, 1]}}]},
  {"name": "Cart", "position": [0, -3, 5], "components": [{"class": "Rigidbody", "fields": {"isKinematic": true}}],
   "children": [{"name": "Wheel", "components": [{"class": "Rigidbody", "fields": {"isKinematic": true}},
                                                 {"class": "SphereCollider", "fields": {"radius": 0.5}}]}]}
]})";

TEST_F(PhysicsTest, RaysNameTheFirstColliderAndTheObjectOwningItsBody) {
  f.open(ray_scene);
  struct Case {
    const char* label;
    Vec3 origin;
    Vec3 direction;
    // Measured in world units, whatever the length of `direction`.
    float length;
    const char* object;    // "" for no hit
    const char* collider;  // the collider's own object
    // Left at 0 and not looked at when no hit is expected.
    float distance;
  };
  // Distances are to the near face. The lid is centred at z 5 with half size 0.5, giving 4.5, so a
  // ray of 4.4 falls short. The zone at 6 with radius 1 gives 5. The wall at 20, one thick, gives
  // 19.5, and the ray at height 3 clears the shell, veil and lid. The pillar is turned to lie
  // along X: from 3 above, its radius leaves 2.5; from x -6, its cap at -3 - 1.5 = -4.5 is 1.5
  // away.
  const Case cases[] = {
      // From inside the shell: it is skipped; the veil is on IgnoreRaycast; the lid is met
      // and named by the crate that owns its body.
      {"start inside, ignore layer, body on parent", {0, 0, 0}, {0, 0, 1}, 60, "Crate", "Lid", 4.5f},
      {"direction need not be unit", {0, 0, 0}, {0, 0, 7}, 60, "Crate", "Lid", 4.5f},
      {"a child with a body of its own is its own hit object", {0, -3, 0}, {0, 0, 1}, 60, "Wheel", "Wheel", 4.5f},
      {"too short", {0, 0, 0}, {0, 0, 1}, 4.4f, "", "", 0},
      {"a trigger on Default is hit", {3, 0, 0}, {0, 0, 1}, 60, "Zone", "Zone", 5},
      {"past everything to the wall", {0, 3, 0}, {0, 0, 1}, 60, "Wall", "Wall", 19.5f},
      {"a lying capsule, from its side", {-3, 3, 8}, {0, -1, 0}, 60, "Pillar", "Pillar", 2.5f},
      {"a lying capsule, into its cap", {-6, 0, 8}, {1, 0, 0}, 60, "Pillar", "Pillar", 1.5f},
      {"a box of no size is not there", {6, 0, -5}, {0, 0, 1}, 10, "", "", 0},
      {"pointing away", {0, 0, 30}, {0, 0, 1}, 60, "", "", 0},
      {"zero direction", {0, 0, 0}, {0, 0, 0}, 60, "", "", 0},
      {"not a number", {0, std::numeric_limits<float>::quiet_NaN(), 0}, {0, 0, 1}, 60, "", "", 0},
  };
  for (const Case& c : cases) {
    platform::RaycastHit hit;
    const bool any = platform::physics().raycast(c.origin, c.direction, c.length, &hit);
    EXPECT_EQ(any, std::string(c.object) != "") << c.label;
    // `hit` is read only after a hit. This also keeps the zero direction away from the normalize
    // below, which would divide by zero.
    if (!any) continue;
    // The owner of the body: for the lid, which has no body of its own, that is the crate above
    // it.
    EXPECT_EQ(hit.object->name(), c.object) << c.label;
    EXPECT_EQ(hit.collider->game_object().name(), c.collider) << c.label;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.label;
    // The expected point is built from the unit direction, so for (0, 0, 7) it lies 4.5 along the
    // ray and not 31.5.
    EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.direction) * c.distance)), 0.0f, 1e-3f) << c.label;
    EXPECT_NEAR(glm::length(hit.normal), 1.0f, 1e-3f) << c.label;
  }
  // One entry after all the rays above: the collider is reported when it is left out, not each
  // time a ray might have met it.
  EXPECT_EQ(f.log_count("BoxCollider on 'Broken' takes no part: its size must be above 0"), 1u);
}

TEST_F(PhysicsTest, MasksAndTriggerChoiceFilterWhatRaysMeet) {
  f.open(ray_scene);
  platform::RaycastHit hit;
  // Everything, IgnoreRaycast included: the veil stops the ray.
  ASSERT_TRUE(platform::physics().raycast({0, 0, 0}, {0, 0, 1}, 60, &hit, platform::LayerMask::everything()));
  // Half of the veil's 0.2 depth puts its face at 2.9, ahead of the lid at 4.5.
  EXPECT_EQ(hit.object->name(), "Veil");
  // Passing through triggers, the zone is not met and the wall is.
  ASSERT_TRUE(platform::physics().raycast({3, 0, 0}, {0, 0, 1}, 60, &hit, platform::LayerMask::default_raycast(),
                                          platform::TriggerHits::ignore));
  // The wall is 10 wide, from x -5 to 5, so it stands behind the zone at x 3.
  EXPECT_EQ(hit.object->name(), "Wall");
  // The same ray meets the wall in the test above, so the empty mask alone explains the miss.
  EXPECT_FALSE(platform::physics().raycast({0, 3, 0}, {0, 0, 1}, 60, &hit, platform::LayerMask::nothing()));
}

TEST_F(PhysicsTest, CastsSeeTheGamesMovesAfterTheStepOrASync) {
  f.open(ray_scene);
  // Gives the physics world the wall's first place, which the next cast is expected to still see.
  f.world().step();
  f.object("Wall").transform().set_position({0, 0, 30});
  platform::RaycastHit hit;
  ASSERT_TRUE(platform::physics().raycast({0, 3, 0}, {0, 0, 1}, 60, &hit));
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f) << "where the last step left it";
  // Takes over moved transforms without advancing time: the wall at 30 is now met at 30 - 0.5 =
  // 29.5.
  platform::physics().sync_transforms();
  ASSERT_TRUE(platform::physics().raycast({0, 3, 0}, {0, 0, 1}, 60, &hit));
  EXPECT_NEAR(hit.distance, 29.5f, 1e-3f);
  f.object("Wall").transform().set_position({0, 0, 40});
  // A step takes over moves too, with no separate sync: 40 - 0.5 = 39.5.
  f.world().step();
  ASSERT_TRUE(platform::physics().raycast({0, 3, 0}, {0, 0, 1}, 60, &hit));
  EXPECT_NEAR(hit.distance, 39.5f, 1e-3f);
}

TEST_F(PhysicsTest, SphereCastsSkipTheCastersOwnBody) {
  f.open(R"({"format": 1, "objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"class": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
    {"name": "Player", "position": [0, 1, 0], "components": [
      {"class": "Rigidbody", "fields": {"isKinematic": true}},
      {"class": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2}}]}
  ]})");
  auto& body = f.component<platform::Rigidbody>("Player");
  platform::RaycastHit hit;
  // The cast starts at the centre of the player's capsule, so the caster's own body has to be
  // named as the one to skip.
  ASSERT_TRUE(platform::physics().sphere_cast({0, 1, 0}, 0.4f, {0, -1, 0}, 2, &hit,
                                              platform::LayerMask::default_raycast(), &body));
  EXPECT_EQ(hit.object->name(), "Floor");
  // The floor's top is at -0.5 + 0.5 = 0. The sphere's centre goes down from 1 and touches at 0.4,
  // its radius, so it travels 0.6.
  EXPECT_NEAR(hit.distance, 0.6f, 1e-2f);
  // A reach of 0.5 ends 0.1 above the point of contact, so nothing is hit, the caster included.
  EXPECT_FALSE(platform::physics().sphere_cast({0, 1, 0}, 0.4f, {0, -1, 0}, 0.5f, &hit,
                                               platform::LayerMask::default_raycast(), &body));
}

// A zone and a ball that the test moves by hand (no gravity).
constexpr const char* trigger_scene = R"({"format": 1, "objects": [
  {"name": "Zone", "components": [
    {"class": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}}, {"class": "TriggerRecorder"}]},
  {"name": "Ball", "position": [10, 0, 0], "components": [
    {"class": "Rigidbody", "fields": {"useGravity": false}},
    {"class": "SphereCollider", "fields": {"radius": 0.5}}, {"class": "TriggerRecorder"}]},
  {"name": "Post", "position": [20, 0, 0], "components": [{"class": "BoxCollider"}, {"class": "TriggerRecorder"}]}
]})";

TEST_F(PhysicsTest, TriggersReportEnterAndLeaveToBothSidesAfterTheStep) {
  f.open(trigger_scene);
  auto& ball = f.object("Ball");
  // A first step with everything apart, so that what follows is a change and not the scene's
  // starting state.
  f.world().step();
  EXPECT_EQ(take_notes(), "");
  ball.transform().set_position({0.5f, 0, 0});
  EXPECT_EQ(take_notes(), "") << "reports come with the physics step";
  f.world().step();
  // Both sides are told, each naming the other. In these scenes the object listed earlier is
  // expected to hear first, and the comparisons rely on that order.
  EXPECT_EQ(take_notes(), "Zone enter Ball\nBall enter Zone\n");
  f.world().step_frames(5);
  EXPECT_EQ(take_notes(), "") << "staying inside reports nothing";
  ball.transform().set_position({10, 0, 0});
  f.world().step();
  EXPECT_EQ(take_notes(), "Zone exit Ball\nBall exit Zone\n");
  // A static collider moved into the zone by the game counts too.
  f.object("Post").transform().set_position({0, 1.2f, 0});
  f.world().step();
  // The post's half height of 0.5 puts its underside at 0.7, below the zone's top at 1.
  EXPECT_EQ(take_notes(), "Zone enter Post\nPost enter Zone\n");
}

TEST_F(PhysicsTest, SwitchingOffOrDestroyingReportsTheLeaveAtOnce) {
  struct Case {
    const char* label;
    // Ends the overlap by one call, with no step, so the notes can be read right after it.
    void (*end)(support::WorldFixture&);
    const char* notes;  // what is reported within the call
  };
  // An object that is switched off or destroyed is not told of the leave; the other side is.
  // Disabling the collider alone leaves its object running, so there both hear.
  const Case cases[] = {
      {"object off", [](support::WorldFixture& w) { w.object("Ball").set_active(false); }, "Zone exit Ball\n"},
      {"collider off",
       [](support::WorldFixture& w) { w.component<platform::SphereCollider>("Ball").set_enabled(false); },
       // The ball's object still runs, so its recorder hears it too.
       "Zone exit Ball\nBall exit Zone\n"},
      {"zone off", [](support::WorldFixture& w) { w.object("Zone").set_active(false); }, "Ball exit Zone\n"},
      {"destroyed now", [](support::WorldFixture& w) { platform::destroy_now(w.object("Ball")); }, "Zone exit Ball\n"},
  };
  for (const Case& c : cases) {
    // A world of its own for each case, since the endings destroy or switch off parts of the
    // scene.
    support::WorldFixture w;
    w.open(trigger_scene);
    w.object("Ball").transform().set_position({0.5f, 0, 0});
    w.world().step();
    // The overlap must be there first, or a missing leave would look the same as none being due.
    EXPECT_EQ(take_notes(), "Zone enter Ball\nBall enter Zone\n") << c.label;
    c.end(w);
    // Read before the next step, which shows that the leave came from within the call.
    EXPECT_EQ(take_notes(), c.notes) << c.label;
    // The following steps must not find the same pair ended and report it a second time.
    w.world().step_frames(2);
    EXPECT_EQ(take_notes(), "") << c.label << ": nothing more";
  }
}

TEST_F(PhysicsTest, AZoneThatVanishesOnEntryGivesTheOtherSideEnterThenLeave) {
  f.open(R"({"format": 1, "objects": [
    {"name": "Spot", "components": [
      {"class": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}}, {"class": "VanishOnEnter"}]},
    {"name": "Ball", "position": [10, 0, 0], "components": [
      {"class": "Rigidbody", "fields": {"useGravity": false}},
      {"class": "SphereCollider", "fields": {"radius": 0.5}}, {"class": "TriggerRecorder"}]}
  ]})");
  f.world().step();
  f.object("Ball").transform().set_position({0, 0, 0});
  f.world().step();
  // The spot switched itself off from its own callback, during that step.
  EXPECT_FALSE(f.object("Spot").active_self());
  // The spot is listed first and may be gone before the ball is told. The ball must still hear the
  // enter, and hear it before the leave, so its enters and leaves stay matched.
  EXPECT_EQ(take_notes(), "Ball enter Spot\nBall exit Spot\n");
  f.world().step_frames(2);
  EXPECT_EQ(take_notes(), "");
}

TEST_F(PhysicsTest, DestroyAtFrameEndReportsTheLeaveThen) {
  f.open(trigger_scene);
  f.object("Ball").transform().set_position({0.5f, 0, 0});
  f.world().step();
  // Drops the two enter notes, so the checks below see only the leave.
  take_notes();
  platform::destroy(f.object("Ball"));
  // `destroy` only marks the object; it takes part until the frame ends, so nothing is reported
  // yet.
  EXPECT_EQ(take_notes(), "");
  f.world().step();
  // The ball is gone by then, so its own recorder gets no call and the zone's does.
  EXPECT_EQ(take_notes(), "Zone exit Ball\n");
}

TEST_F(PhysicsTest, AFlyingTriggerOnABodyReportsWhatItPassesThrough) {
  f.open(R"({"format": 1, "objects": [
    {"name": "Shot", "components": [
      {"class": "Rigidbody", "fields": {"useGravity": false, "velocity": [0, 0, 10]}},
      {"class": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.2}}, {"class": "TriggerRecorder"}]},
    {"name": "Wall", "position": [0, 0, 5], "components": [{"class": "BoxCollider", "fields": {"size": [4, 4, 0.2]}}]}
  ]})");
  // At speed 10 the shot covers 10 units. It overlaps the wall from z 4.7 to 5.3 (half depth 0.1
  // plus radius 0.2), which is 0.06 s, so the step has to be shorter than that to notice it.
  f.world().step_seconds(1.0);
  EXPECT_EQ(take_notes(), "Shot enter Wall\nShot exit Wall\n");
  // A solid collider would have been held near z 5.
  EXPECT_NEAR(f.object("Shot").transform().position().z, 10.0f, 0.3f) << "a trigger passes through";
}

TEST_F(PhysicsTest, AGrowingSphereTriggerTakesInWhatItNowReaches) {
  f.open(R"({"format": 1, "objects": [
    {"name": "Enemy", "components": [
      {"class": "Rigidbody", "fields": {"isKinematic": true}},
      {"class": "SphereCollider", "fields": {"isTrigger": true, "radius": 1}}, {"class": "TriggerRecorder"}]},
    {"name": "Player", "position": [5, 0, 0], "components": [
      {"class": "Rigidbody", "fields": {"useGravity": false}},
      {"class": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2}}]}
  ]})");
  // The player's near side is at 5 - 0.5 = 4.5, beyond the radius of 1.
  f.world().step();
  EXPECT_EQ(take_notes(), "");
  // A plain field write, with no transform moved on either side: the step has to notice the new
  // size by itself.
  f.component<platform::SphereCollider>("Enemy").radius = 10;
  f.world().step();
  EXPECT_EQ(take_notes(), "Enemy enter Player\n");
  // 2 is short of 4.5 again, so the pair ends although both objects stayed put.
  f.component<platform::SphereCollider>("Enemy").radius = 2;
  f.world().step();
  EXPECT_EQ(take_notes(), "Enemy exit Player\n");
}

// A walker (a capsule on an upright body under gravity, as the player is)
// crosses a volume along X at walking pace, stands a second with its surface
// on the volume's near face, then walks on and out of the far side.
TEST_F(PhysicsTest, AWalkerStoppingOnTheEdgeHearsOneEnterAndOneLeave) {
  struct Case {
    const char* label;
    const char* volume;  // the trigger's component, at (0, 1.1, 0), clear of the floor
    float edge;          // walker's x with its surface on the volume's near face
  };
  // Each edge is the volume's half width plus the walker's radius: 1 + 0.4 for the sphere and the
  // box, 0.8 + 0.4 for the capsule. All three reach down to y 0.1, and the walker's straight side
  // spans the height of their centres, so contact comes sideways.
  const Case cases[] = {
      {"sphere", R"({"class": "SphereCollider", "fields": {"isTrigger": true, "radius": 1}})", -1.4f},
      {"box", R"({"class": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}})", -1.4f},
      {"capsule", R"({"class": "CapsuleCollider", "fields": {"isTrigger": true, "radius": 0.8, "height": 2}})", -1.2f},
  };
  for (const Case& c : cases) {
    support::WorldFixture w;
    w.open(std::string(R"({"format": 1, "objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"class": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
      {"name": "Volume", "position": [0, 1.1, 0], "components": [)") +
           c.volume + R"(, {"class": "TriggerRecorder"}]},
      {"name": "Walker", "position": [-4, 1, 0], "components": [
        {"class": "Rigidbody", "fields": {"freezeRotation": true}},
        {"class": "CapsuleCollider", "fields": {"radius": 0.4, "height": 2}}, {"class": "TriggerRecorder"}]}
    ]})");
    auto& walker = w.object("Walker");
    auto& body = w.component<platform::Rigidbody>("Walker");
    w.world().step_seconds(1.0);  // settled on the floor
    // Walks by setting the speed before each step, which puts back whatever contact with the floor
    // took off. At 0.5 a second and 50 steps a second a step covers 0.01, so 2000 steps reach 20
    // units. The cap ends the loop if the walker is stuck; the way from -4 to 4 needs about 800.
    auto walk_until = [&](float x) {
      for (int i = 0; i < 2000 && walker.transform().position().x < x; ++i) {
        body.velocity.x = 0.5f;
        w.world().step();
      }
    };
    // Stops short by two steps' travel, so the walk itself does not reach the edge before the
    // walker is placed on it.
    walk_until(c.edge - 0.02f);
    body.velocity.x = 0;
    Vec3 at = walker.transform().position();
    // Puts x exactly on the boundary, where rounding could tip the test either way, and keeps the
    // settled height.
    walker.transform().set_position({c.edge, at.y, at.z});
    for (int i = 0; i < 50; ++i) {  // a second on the edge
      // Stopped anew before each step, so no leftover speed carries the walker off the edge.
      body.velocity.x = 0;
      w.world().step();
    }
    // Well past the far side, which the walker leaves at x 1.4 at the latest.
    walk_until(4.0f);
    w.world().step_seconds(0.5);
    // One wavering step on the edge would add another enter or leave, so the exact text checks
    // that there was none.
    EXPECT_EQ(take_notes(),
              "Volume enter Walker\nWalker enter Volume\n"
              "Volume exit Walker\nWalker exit Volume\n")
        << c.label;
  }
}

// Spots, tiles and walls that never move cost nothing against each other:
// Bullet holds no pair for them and nothing is reported. The pairings the game
// lives on still report: the cat (a trigger without a body, walked by its
// agent) reaching its waypoint spots, and a body in a spot.
TEST_F(PhysicsTest, CollidersThatNeverMoveDoNotPairButMovedOnesDo) {
  f.open(R"({"format": 1, "objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"class": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
    {"name": "SpotA", "position": [0, 0.4, 0], "components": [
      {"class": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 1, 2]}}, {"class": "TriggerRecorder"}]},
    {"name": "SpotB", "position": [1, 0.4, 0], "components": [
      {"class": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 1, 2]}}, {"class": "TriggerRecorder"}]},
    {"name": "Cat", "position": [10, 0.3, 0], "components": [
      {"class": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.3}}, {"class": "TriggerRecorder"}]},
    {"name": "Ball", "position": [-10, 0.6, 0], "components": [
      {"class": "Rigidbody", "fields": {"useGravity": false}},
      {"class": "SphereCollider", "fields": {"radius": 0.5}}, {"class": "TriggerRecorder"}]}
  ]})");
  f.world().step_frames(3);
  EXPECT_EQ(take_notes(), "") << "the spots overlap each other and the floor, and never move";
  // Counts overlaps known to the facility, including ones no recorder could have noted.
  EXPECT_EQ(f.world().physics().overlap_count(), 0u);
  // Looks into Bullet itself: a pair that is made and then thrown away by the facility would still
  // cost time, and would show here.
  EXPECT_EQ(f.world().physics().bullet_world().getPairCache()->getNumOverlappingPairs(), 0)
      << "no broadphase pair among colliders that never move";

  // With radius 0.3 the cat reaches from y -0.05 to 0.55, into the floor. In x it spans 0.2 to
  // 0.8, inside both SpotA (-1 to 1) and SpotB (0 to 2). The floor has no recorder, so that
  // meeting gives one note and not two.
  f.object("Cat").transform().set_position({0.5f, 0.25f, 0});
  f.world().step();
  EXPECT_EQ(take_notes(),
            "Cat enter Floor\n"
            "SpotA enter Cat\nCat enter SpotA\n"
            "SpotB enter Cat\nCat enter SpotB\n")
      << "a trigger moved by the game meets the floor and the spots";
  // A pair counts once, however many recorders hear of it.
  EXPECT_EQ(f.world().physics().overlap_count(), 3u) << "both spots and the floor";
  // The ball spans x -1.1 to -0.1, inside SpotA and short of SpotB at 0, and its underside at 0.1
  // stays clear of the floor.
  f.object("Ball").transform().set_position({-0.6f, 0.6f, 0});
  f.world().step();
  EXPECT_EQ(take_notes(), "SpotA enter Ball\nBall enter SpotA\n");
  f.object("Cat").transform().set_position({10, 0.3f, 0});
  f.world().step();
  // The floor reaches to x 20 and the cat's underside is at 0, right on its top, so no leave from
  // the floor is due.
  EXPECT_EQ(take_notes(),
            "SpotA exit Cat\nCat exit SpotA\n"
            "SpotB exit Cat\nCat exit SpotB\n");
}

// A slab trigger and a small solid block just before it on one object under a parent that
// carries them, a probe body inside the slab, a wall behind: after each kind
// of change, rays and trigger reports see the colliders where they now are.
// The physics world looks only at colliders whose transforms changed, so a
// change it misses leaves a collider where it was.
TEST_F(PhysicsTest, RaysAndTriggersFollowEachKindOfChangeToAStaticCollider) {
  using Fixture = support::WorldFixture;
  // The first BoxCollider on the object is the trigger slab; the block is also a BoxCollider and
  // comes after it.
  auto slab = [](Fixture& w) -> platform::Collider& {
    return *w.object("Mover/Slab").get_component<platform::BoxCollider>();
  };
  // Picked by its place in the scene below: slab collider, recorder, block. Reordering that list
  // would make this cast wrong.
  auto block = [](Fixture& w) -> platform::Collider& {
    return static_cast<platform::Collider&>(*w.object("Mover/Slab").components()[2]);
  };
  // Moves the parent alone. The slab's own local position stays as it was, so the change has to be
  // noticed through the parent.
  auto move_parent = [](Fixture& w) { w.object("Mover").transform().set_position({0, 0, 8}); };
  struct Case {
    const char* label;
    std::function<void(Fixture&)> change;
    float slab_ray;   // the ray at the slab's height: the slab's face, else the wall's
    float block_ray;  // the ray at the block's height: the block's face, the slab's, else the wall's
    const char* notes;
  };
  // The slab at z 5 has its face at 4.9, and the block, centred 0.5 before it with half size 0.2,
  // has its face at 4.3. Moving the parent by 3 gives 7.9 and 7.3. With the block off, the upper
  // ray goes on to the slab, which is 8 high; with the slab off, the lower ray reaches the wall at
  // 19.5. The skipped layer hides both from rays but leaves the overlap alone, so no note is due.
  const Case cases[] = {
      {"never moved", [](Fixture&) {}, 4.9f, 4.3f, ""},
      {"moved by its parent", move_parent, 7.9f, 7.3f, "Slab exit Probe\nProbe exit Slab\n"},
      {"its object switched off, moved and switched on",
       [&](Fixture& w) {
         w.object("Mover/Slab").set_active(false);
         // A step while the object is off, so the physics world has run without it before it
         // moves.
         w.world().step();
         move_parent(w);
         // Nothing moves after this, so switching on must itself bring the colliders to the new
         // place.
         w.object("Mover/Slab").set_active(true);
       },
       7.9f, 7.3f, "Probe exit Slab\n"},
      {"the trigger disabled, moved and enabled",
       [&](Fixture& w) {
         // Its object stays on, so unlike the case before, the slab's recorder hears the leave
         // too.
         slab(w).set_enabled(false);
         w.world().step();
         move_parent(w);
         slab(w).set_enabled(true);
       },
       7.9f, 7.3f, "Slab exit Probe\nProbe exit Slab\n"},
      {"the block disabled, then moved",
       [&](Fixture& w) {
         // No step between the two calls: the move has to reach the slab, which is still enabled,
         // although its neighbour on the same object is not.
         block(w).set_enabled(false);
         move_parent(w);
       },
       7.9f, 7.9f, "Slab exit Probe\nProbe exit Slab\n"},
      {"the trigger disabled, then moved",
       [&](Fixture& w) {
         // The other way round: the block has to follow while the trigger is out.
         slab(w).set_enabled(false);
         move_parent(w);
       },
       19.5f, 7.3f, "Slab exit Probe\nProbe exit Slab\n"},
      {"destroyed", [](Fixture& w) { platform::destroy(w.object("Mover")); }, 19.5f, 19.5f, "Probe exit Slab\n"},
      {"put on the layer rays skip", [](Fixture& w) { w.object("Mover/Slab").set_layer("IgnoreRaycast"); }, 19.5f,
       19.5f, ""},
  };
  for (const Case& c : cases) {
    take_notes();  // the last case's world, torn down, reported its leaves
    Fixture w;
    w.open(R"({"format": 1, "objects": [
      {"name": "Mover", "position": [0, 0, 5], "children": [{"name": "Slab", "components": [
        {"class": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 8, 0.2]}}, {"class": "TriggerRecorder"},
        {"class": "BoxCollider", "fields": {"size": [0.4, 0.4, 0.4], "center": [0, 3, -0.5]}}]}]},
      {"name": "Probe", "position": [0.8, 0, 5], "components": [
        {"class": "Rigidbody", "fields": {"isKinematic": true}},
        {"class": "SphereCollider", "fields": {"radius": 0.5}}, {"class": "TriggerRecorder"}]},
      {"name": "Wall", "position": [0, 0, 20], "components": [{"class": "BoxCollider", "fields": {"size": [10, 10, 1]}}]}
    ]})");
    // The probe spans x 0.3 to 1.3: far enough into the slab to overlap it, and clear of the rays
    // cast along x 0.
    w.world().step_frames(2);
    ASSERT_EQ(take_notes(), "Slab enter Probe\nProbe enter Slab\n") << c.label;
    c.change(w);
    // Covers a destroy that waits for the frame's end, and a second step in which a repeated
    // report would show.
    w.world().step_frames(2);
    EXPECT_EQ(take_notes(), c.notes) << c.label;
    platform::RaycastHit hit;
    // At height 0 the ray passes well below the block, which spans y 2.8 to 3.2.
    ASSERT_TRUE(platform::physics().raycast({0, 0, 0}, {0, 0, 1}, 60, &hit)) << c.label;
    EXPECT_NEAR(hit.distance, c.slab_ray, 1e-3f) << c.label << ": at the slab's height";
    ASSERT_TRUE(platform::physics().raycast({0, 3, 0}, {0, 0, 1}, 60, &hit)) << c.label;
    EXPECT_NEAR(hit.distance, c.block_ray, 1e-3f) << c.label << ": at the block's height";
  }
}

// A trigger pair whose boxes meet while the shapes stay apart is tested when
// one side moves, and not again while neither does; reports stay as they are.
TEST_F(PhysicsTest, APairOfWhichNeitherSideMovesIsNotTestedAgain) {
  f.open(R"({"format": 1, "objects": [
    {"name": "Block", "components": [{"class": "BoxCollider"}, {"class": "TriggerRecorder"}]},
    {"name": "Cat", "position": [10, 0, 0], "components": [
      {"class": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.3}}, {"class": "TriggerRecorder"}]}
  ]})");
  auto& physics = f.world().physics();
  auto& cat = f.object("Cat").transform();
  // Takes in the scene's starting state, so that the counts below come from the cat's moves alone.
  f.world().step();
  struct Case {
    const char* label;
    Vec3 cat_at;  // the boxes meet in every case
    const char* notes;
  };
  // The block's corner is at (0.5, 0.5). From (0.75, 0.75) it is about 0.35 away, more than the
  // radius of 0.3, yet the cat's box starts at 0.45 and meets the block's. From (0.6, 0.6) it is
  // about 0.14 away, so the shapes meet.
  const Case cases[] = {
      {"near the corner, apart", {0.75f, 0.75f, 0}, ""},
      {"into the block", {0.6f, 0.6f, 0}, "Block enter Cat\nCat enter Block\n"},
      {"back out, apart", {0.75f, 0.75f, 0}, "Block exit Cat\nCat exit Block\n"},
  };
  for (const Case& c : cases) {
    cat.set_position(c.cat_at);
    // The counter runs on over the world's life, so each case compares with its value just before
    // the step.
    const std::uint64_t before = physics.pair_test_count();
    f.world().step();
    // There is one pair in the scene, so one test is exactly what the move calls for.
    EXPECT_EQ(physics.pair_test_count(), before + 1) << c.label << ": tested once the cat moved";
    f.world().step_frames(5);
    EXPECT_EQ(physics.pair_test_count(), before + 1) << c.label << ": not again while neither moves";
    // Read after the five idle steps too: leaving out the test must neither drop a standing
    // overlap nor report it again.
    EXPECT_EQ(take_notes(), c.notes) << c.label;
  }
}

// The crate and the statue start at the same height and differ in being kinematic, so one falling
// and the other staying is down to that. The floor's top is at y 0.
constexpr const char* body_scene = R"({"format": 1, "objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"class": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
  {"name": "Crate", "position": [0, 3, 0], "components": [{"class": "Rigidbody"}, {"class": "BoxCollider"}]},
  {"name": "Statue", "position": [5, 3, 0], "components": [
    {"class": "Rigidbody", "fields": {"isKinematic": true}}, {"class": "BoxCollider"}]}
]})";

TEST_F(PhysicsTest, DynamicBodiesFallAndRestKinematicOnesStay) {
  f.open(body_scene);
  f.world().step_seconds(0.2);
  auto& crate = f.object("Crate");
  EXPECT_LT(crate.transform().position().y, 3.0f);
  // Under gravity near 9.8 the speed after 0.2 s is close to -2, so -1 leaves room. The field
  // started at zero, so the value must have come from the simulation.
  EXPECT_LT(f.component<platform::Rigidbody>("Crate").velocity.y, -1.0f) << "the velocity is written back";
  f.world().step_seconds(3);
  // The crate's half height above a floor at 0.
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f) << "resting on the floor";
  // Compared exactly: a kinematic body's transform must not be written back with even a rounding
  // error.
  EXPECT_EQ(f.object("Statue").transform().position(), Vec3(5, 3, 0));
}

TEST_F(PhysicsTest, BodiesFollowTheGamesMovesAndKinematicSwitches) {
  f.open(body_scene);
  auto& crate = f.object("Crate");
  auto& body = f.component<platform::Rigidbody>("Crate");
  // Long enough to come to rest, so the teleport also has to move a body that has stopped.
  f.world().step_seconds(3);
  // A teleport by the game.
  crate.transform().set_position({10, 5, 0});
  f.world().step();
  EXPECT_NEAR(crate.transform().position().x, 10.0f, 1e-4f);
  // One step's fall is a few thousandths; a larger drop would mean the body had not started from
  // 5.
  EXPECT_GT(crate.transform().position().y, 4.9f);
  // Made kinematic in the air: it stays, whatever its velocity says.
  body.isKinematic = true;
  f.world().step();
  // Taken after one step, by which the switch has been seen; from here the height must stay
  // exactly the same.
  const float held = crate.transform().position().y;
  f.world().step_seconds(1);
  EXPECT_EQ(crate.transform().position().y, held);
  // A kinematic move by the game takes the body along; a ray finds it there.
  crate.transform().set_position({-10, 2, 0});
  f.world().step();
  platform::RaycastHit hit;
  ASSERT_TRUE(platform::physics().raycast({-10, 10, 0}, {0, -1, 0}, 20, &hit));
  // Compares addresses, so it is this very crate and not another object of the same name.
  EXPECT_EQ(hit.object, &crate);
  // Dynamic again: it falls.
  body.isKinematic = false;
  f.world().step_seconds(0.5);
  // From 2, half a second of falling is more than a unit, so 1.9 is passed clearly unless the body
  // stays frozen.
  EXPECT_LT(crate.transform().position().y, 1.9f);
  // Its set velocity is used.
  f.world().step_seconds(3);
  body.velocity = {3, 0, 0};
  const float x = crate.transform().position().x;
  f.world().step();
  // At 3 a second a step of 0.02 s would cover 0.06; half of that allows for friction.
  EXPECT_GT(crate.transform().position().x, x + 0.03f);
}

TEST_F(PhysicsTest, ABodyWithoutMassIsLoggedOnceAndFallsWithOne) {
  f.open(R"({"format": 1, "objects": [{"name": "Feather", "position": [0, 5, 0], "components": [
    {"class": "Rigidbody", "fields": {"mass": 0}}, {"class": "SphereCollider"}]}]})");
  f.world().step_seconds(0.5);
  // Half a second is many steps, and the complaint still comes once.
  EXPECT_EQ(f.log_count("Rigidbody on 'Feather' has mass 0.000000; it must be above 0, 1 is used"), 1u);
  // Bullet treats a body of mass 0 as one that never moves, so falling shows that the replacement
  // mass is in use.
  EXPECT_LT(f.object("Feather").transform().position().y, 4.0f);
}

TEST_F(PhysicsTest, NonFiniteInputIsLoggedAndTheFrameGoesOn) {
  f.open(body_scene);
  f.world().step();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto& crate = f.object("Crate");
  // Remembered as the last good place, to compare with after the bad position is refused.
  const Vec3 before = crate.transform().position();
  f.component<platform::Rigidbody>("Crate").velocity = {nan, 0, 0};
  f.world().step();
  EXPECT_EQ(f.log_count("Rigidbody on 'Crate' was given a velocity that is not finite; it is stopped"), 1u);
  // One NaN in the velocity would spread into the position at the next integration, so it has to
  // be stopped before the step.
  EXPECT_TRUE(std::isfinite(crate.transform().position().x));
  crate.transform().set_position({nan, 0, 0});
  f.world().step();
  EXPECT_EQ(f.log_count("Rigidbody on 'Crate' was given a position or rotation that is not finite"), 1u);
  // The transform itself held the NaN, so it must have been overwritten with the body's place.
  EXPECT_NEAR(crate.transform().position().x, before.x, 1e-3f);
  f.object("Floor").transform().set_position({0, nan, 0});
  // Three steps with the bad position still set, to show that the log below is not repeated.
  f.world().step_frames(3);
  EXPECT_EQ(f.log_count("BoxCollider on 'Floor' has a position or rotation that is not finite"), 1u);
  // A shape of no number is left out, logged once, not at every step.
  f.component<platform::BoxCollider>("Crate").size = {nan, 1, 1};
  f.world().step_frames(3);
  // NaN is not above 0, so it falls under the same rule and message as a size of zero.
  EXPECT_EQ(f.log_count("BoxCollider on 'Crate' takes no part: its size must be above 0"), 1u);
  // The floor is still where it was.
  platform::RaycastHit hit;
  // Cast far from the crate, so the floor is what it meets.
  ASSERT_TRUE(platform::physics().raycast({15, 5, 15}, {0, -1, 0}, 20, &hit));
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
}

}  // namespace
