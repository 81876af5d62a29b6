// The gaze's decision table: what each looked-at object raises and records,
// the latch that only open space clears, the locked door's key rule, the
// level-8 treasure box.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "objects/Door.h"
#include "objects/Props.h"
#include "objects/keys.h"
#include "platform/animator.h"
#include "platform/colliders.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/widgets.h"
#include "player/playerControls.h"
#include "player/player_fixture.h"

namespace {

using flow_test::GameplayWorld;
using game::GameManager;
using game::UIManager;
using player_test::animator;
using player_test::hud;
using player_test::json;
using player_test::manager;
using player_test::object;
using player_test::with_component;

// Each target stands on a ring around the origin, where the test puts the
// player, with a small solid box; the player turns to look at one.
json target(const std::string& name, const char* tag, int slot) {
  json o = object(name);
  // Without a tag the object is still solid, so the gaze hits something that it has no rule for.
  if (tag != nullptr) o["tag"] = tag;
  // Neighbours stand about 2 units apart, far more than their 0.4 boxes, so one look meets one
  // target. The highest slot in use is 10, at 5.0 radians, short of the 6.28 that would close the
  // ring onto slot 0.
  const double angle = slot * 0.5;  // radians apart, all 4 units away
  o["position"] = {4 * std::sin(angle), 0, 4 * std::cos(angle)};
  return with_component(o, "BoxCollider", {{"size", {0.4, 0.4, 0.4}}});
}

json gaze_scene(int level) {
  json scene = player_test::player_scene();
  const std::string base = "World/Levels/Level" + std::to_string(level) + "/";
  int slot = 0;
  auto add = [&](json o) { player_test::add_to_level(scene, level, std::move(o)); };
  // Every call takes the next slot, so the order of the calls below fixes where each target
  // stands. Key in slot 0 stands at (0, 0, 4).
  auto add_target = [&](const std::string& name, const char* tag, std::initializer_list<json> components) {
    json o = target(name, tag, slot++);
    for (const json& c : components) o["components"].push_back(c);
    add(std::move(o));
  };
  auto c = [](const char* cls, json fields = json::object()) { return json{{"class", cls}, {"fields", fields}}; };
  add_target("Key", "pickUps", {c("keys")});
  add_target("OtherKey", "pickUps", {c("keys")});
  // Tagged as a pick-up but without a keys component, for the case where a look finds nothing to
  // make current.
  add_target("BareKey", "pickUps", {});
  add_target("Door", "Door", {c("Door", {{"Key", base + "Key"}}), c("Animator", animator({{"doorOpened", false}}))});
  add_target("Jail", "JailDoor", {c("Door", {{"Key", base + "Key"}})});
  // A Door component with no Key set, so no recorded key can match it.
  add_target("Unkeyed", "Door", {c("Door")});
  add_target("Leaf", "LeftDoor", {c("keys"), c("Animator", animator({{"left", false}}))});
  add_target("Crate", "BOX", {c("keys")});
  add_target("Skull", "Props", {c("Props")});
  add_target("Wall", nullptr, {});
  // A key whose collider sits on a child: the body on the key names the key.
  json bodied = target("BodiedKey", "pickUps", slot++);
  // Replaces the whole component list, which also drops the box that target() added. Only the
  // child's collider is left to be hit.
  bodied["components"] = {c("keys"), c("Rigidbody", {{"isKinematic", true}, {"useGravity", false}})};
  // The child has neither a tag nor a keys component, so a look that hits it can raise Pick only
  // by way of the body's object.
  json mesh = with_component(object("Mesh"), "BoxCollider", {{"size", {0.4, 0.4, 0.4}}});
  bodied["children"] = {mesh};
  add(bodied);
  // A key that the distance test moves along the view.
  json far = with_component(object("FarKey"), "keys");
  far["tag"] = "pickUps";
  // Parked far below, out of the gaze's reach, until the distance test places it.
  far["position"] = {0, -50, 0};
  add(with_component(far, "BoxCollider", {{"size", {0.2, 0.2, 0.2}}}));
  // The gaze sits on the player's camera.
  for (auto& o : scene["objects"][0]["children"]) {
    if (o["name"] != "Player") continue;
    o["children"][0]["components"].push_back(
        {{"class", "playerControls"}, {"fields", {{"buttonsAnimator", "HUD/Bar"}}}});
  }
  return scene;
}

// Drives one level's scene for these tests: it starts the world, puts the player at the centre of
// the ring, and turns each look into exactly one frame. The accessors read back what that frame
// left on the buttons, the bar and the keys.
class Gaze {
 public:
  explicit Gaze(int level) : g_(level, 0, gaze_scene(level)) {
    // The order matters: the level starts first, then the player is switched on and gets a frame
    // to start in, and only then is it moved to the origin, the point the ring is laid out around.
    g_.world().step();
    g_.object("World/Player").set_active(true);  // the handover
    g_.world().step();
    base_ = "World/Levels/Level" + std::to_string(level) + "/";
    g_.object("World/Player").transform().set_position({0, 0, 0});
  }
  GameplayWorld& g() { return g_; }
  // Finds objects under the running level only. The treasure box lies directly under World and has
  // to be fetched through g().
  platform::GameObject& at(const std::string& name) { return g_.object(base_ + name); }
  /// Turns the view to `object` (nullptr: straight up, at open space) and runs one frame.
  void look_at(platform::GameObject* object) {
    // Turns the whole player, and the camera follows as its child. Leaving the camera's own
    // rotation alone keeps the aim simple.
    platform::Transform& view = g_.object("World/Player").transform();
    const platform::Vec3 to = object != nullptr ? object->transform().position() - view.position() : platform::axis::up;
    view.set_rotation(platform::look_rotation(to));
    // The gaze acts on a frame, so without this step the turn would have no effect that a test
    // could read.
    g_.world().step();
  }
  /// One frame with the gaze on `name` ("" for open space).
  void look(const std::string& name) { look_at(name.empty() ? nullptr : &at(name)); }
  game::keys* key(const std::string& name) { return at(name).get_component<game::keys>(); }
  game::playerControls& controls() {
    return g_.object("World/Player/MainCamera").need_component<game::playerControls>();
  }
  platform::Animator& bar() { return g_.object("HUD/Bar").need_component<platform::Animator>(); }
  // Reads the button's own switch, whatever the state of its parents.
  bool shown(const char* button) { return g_.object(std::string("HUD/") + button).active_self(); }

 private:
  GameplayWorld g_;
  std::string base_;
};

struct ReachCase {
  float surface;  // distance from the view to the key's near face
  bool raised;
};

class GazeReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(GazeReach, AKeyRaisesPickOnlyNearerThanFifteenUnits) {
  Gaze z(1);
  // A frame of open space first, to clear whatever the gaze met while the level was starting.
  z.look("");
  // Straight down, where nothing else stands. The key's box is 0.2 wide: its
  // near face is 0.1 before its centre.
  z.at("FarKey").transform().set_position({0, -(GetParam().surface + 0.1f), 0});
  // For a surface of 14.9 the centre lies at 15.0 and Pick is still raised, so the distance counts
  // to the near face and not to the centre.
  z.look_at(&z.at("FarKey"));
  EXPECT_EQ(z.shown("PickButton"), GetParam().raised);
}

// The row at exactly 15.0 pins the limit as exclusive; 14.9 is the nearest case on the raised
// side.
INSTANTIATE_TEST_SUITE_P(Cases, GazeReach,
                         ::testing::Values(ReachCase{14.9f, true}, ReachCase{15.0f, false}, ReachCase{15.5f, false},
                                           ReachCase{1.0f, true}));

TEST(GazeRay, AColliderOnAChildOfABodyIsJudgedByTheBodysObject) {
  Gaze z(1);
  z.look("BodiedKey");
  EXPECT_TRUE(z.shown("PickButton"));
  EXPECT_EQ(manager().Currentkey.get(), z.key("BodiedKey"));
}

TEST(GazeOpenSpace, LowersPickAndOpenResetsTheBarClearsTheLineAndLeavesThrowUp) {
  Gaze z(1);
  z.look("Key");
  hud().openBtn->set_active(true);
  // Looking at the key has just hidden Throw, so it is shown again by hand to see whether open
  // space leaves it alone.
  hud().throwBtn->set_active(true);
  z.bar().set_bool("open", true);
  z.bar().set_bool("throw", true);
  z.look("");
  EXPECT_FALSE(z.shown("PickButton"));
  EXPECT_FALSE(z.shown("OpenButton"));
  EXPECT_TRUE(z.shown("ThrowButton"));
  // The bar's throw flag is cleared even though the Throw button stays up: the two are handled
  // separately.
  for (const char* b : {"pick", "open", "throw"}) EXPECT_FALSE(z.bar().get_bool(b)) << b;
  EXPECT_EQ(manager().infoText->text, "");
  EXPECT_FALSE(z.controls().btnActive);
}

TEST(GazePickUp, RaisesPickHidesThrowAndRecordsTheKey) {
  Gaze z(1);
  hud().throwBtn->set_active(true);
  z.look("Key");
  EXPECT_TRUE(z.shown("PickButton"));
  EXPECT_FALSE(z.shown("ThrowButton"));
  EXPECT_TRUE(z.bar().get_bool("pick"));
  EXPECT_TRUE(z.controls().btnActive);
  EXPECT_TRUE(z.controls().activethrow);
  EXPECT_EQ(manager().Currentkey.get(), z.key("Key"));
  // Clears the latch that Key set, so that BareKey is judged afresh and not skipped.
  z.look("");
  z.look("BareKey");  // no keys component: nothing is current
  EXPECT_TRUE(manager().Currentkey.is_none());
}

// The latch: after a pick-up or box raised its button, these raise nothing
// until a frame of open space.
struct LatchCase {
  const char* first;
  const char* second;
  bool second_blocked;
};

class GazeLatch : public ::testing::TestWithParam<LatchCase> {};

// Looks at two objects in a row with no open space between them. When the second is blocked, the
// test repeats the look after a frame of open space to show that the latch was the reason and not
// the object.
TEST_P(GazeLatch, OnlyOpenSpaceClearsIt) {
  const LatchCase c = GetParam();
  Gaze z(1);
  z.look(c.first);
  // The buttons are lowered by hand because a look at open space, which also lowers them, would
  // clear the latch. Any button up after the next look was therefore raised by that look.
  hud().pickBtn->set_active(false);
  hud().openBtn->set_active(false);
  z.look(c.second);
  const bool raised = z.shown("PickButton") || z.shown("OpenButton");
  EXPECT_EQ(raised, !c.second_blocked);
  if (c.second_blocked) {
    z.look("");
    z.look(c.second);
    EXPECT_TRUE(z.shown("PickButton") || z.shown("OpenButton"));
  }
}

// Key then OtherKey shows that even a second pick-up is held back; Crate then Key shows that a box
// sets the latch as well.
INSTANTIATE_TEST_SUITE_P(Cases, GazeLatch,
                         ::testing::Values(LatchCase{"Key", "Skull", true}, LatchCase{"Key", "OtherKey", true},
                                           LatchCase{"Key", "Crate", true}, LatchCase{"Crate", "Key", true},
                                           LatchCase{"Key", "Leaf", false},    // leaves ignore the latch
                                           LatchCase{"Wall", "Key", false}));  // another hit sets no latch

TEST(GazeLatch, AJailDoorIsBlockedByTheLatchAndALockedDoorIsNot) {
  Gaze z(1);
  z.look("Key");
  // The key is recorded and the hands are full, so the latch is all that can keep the jail door's
  // button down.
  manager().HandKey->set_active(true);
  z.look("Jail");
  EXPECT_FALSE(z.shown("OpenButton"));
  // No open space in between: the same latch is still set, and the locked door raises its button
  // in spite of it.
  z.look("Door");
  EXPECT_TRUE(z.shown("OpenButton"));
}

TEST(GazeLeaf, RecordsItselfEveryFrameAndRaisesTheOpenButtonAgain) {
  Gaze z(1);
  z.look("Leaf");
  EXPECT_TRUE(z.shown("OpenButton"));
  EXPECT_TRUE(z.bar().get_bool("open"));
  EXPECT_EQ(manager().Currentkey.get(), z.key("Leaf"));
  // The leaf's keys point back at the leaf, and openDoor follows that link in the next step.
  EXPECT_EQ(z.key("Leaf")->doorOpen.get(), &z.at("Leaf"));
  manager().openDoor();  // opens and lowers the button
  EXPECT_FALSE(z.shown("OpenButton"));
  // The gaze never left the leaf for open space, so a leaf that obeyed the latch would keep its
  // button down here.
  z.look("Leaf");
  EXPECT_TRUE(z.shown("OpenButton"));
}

// The locked door ---------------------------------------------------------------

struct DoorCase {
  const char* name;
  const char* recorded;  // the key looked at last, "" for none
  bool carried;          // the hand-held object is shown
  // Expected both in the manager's Currentdoor and in the key's doorOpen; the test checks the two
  // together.
  bool door_recorded;
  bool raised;
};

class GazeLockedDoor : public ::testing::TestWithParam<DoorCase> {};

// Separates two conditions: the door is recorded when its own key was the last one seen, while the
// button also needs the hand-held object to be shown.
TEST_P(GazeLockedDoor, OpensOnlyForItsKeyRecordedAndTheHandsFull) {
  const DoorCase c = GetParam();
  Gaze z(1);
  if (*c.recorded != '\0') z.look(c.recorded);
  // Set directly and not through PickObject, so that carrying and having seen a key can vary
  // independently.
  manager().HandKey->set_active(c.carried);
  z.look("");
  z.look("Door");
  EXPECT_EQ(z.shown("OpenButton"), c.raised);
  EXPECT_EQ(z.bar().get_bool("open"), c.raised);
  EXPECT_EQ(manager().Currentdoor.get() != nullptr, c.door_recorded);
  EXPECT_EQ(z.key("Key")->doorOpen.get() == &z.at("Door"), c.door_recorded);
}

// The second row keeps the conditions apart: Key was seen, so the door is recorded, but with empty
// hands the button stays down. With OtherKey the hands are full and nothing is recorded.
INSTANTIATE_TEST_SUITE_P(Cases, GazeLockedDoor,
                         ::testing::Values(DoorCase{"its_key_carried", "Key", true, true, true},
                                           DoorCase{"its_key_seen_not_carried", "Key", false, true, false},
                                           DoorCase{"another_key", "OtherKey", true, false, false},
                                           DoorCase{"no_key_yet", "", true, false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(GazeLockedDoor, WithoutAKeyItNeverRaisesTheButton) {
  Gaze z(1);
  z.look("Key");
  // The other conditions are met, a key seen and the hands full, so the missing Key on the door is
  // what keeps the button down.
  manager().HandKey->set_active(true);
  z.look("Unkeyed");
  EXPECT_FALSE(z.shown("OpenButton"));
  EXPECT_TRUE(manager().Currentdoor.is_none());
}

TEST(GazeLockedDoor, TheCarriedKeyStillOpensItsDoorAfterTheGazeCrossedADoorLeaf) {
  Gaze z(1);
  z.look("Key");
  // Uses the real pick-up and not just the HandKey switch, because the carried key must be
  // remembered after another one becomes current.
  manager().PickObject();
  z.look("Leaf");  // the leaf's own keys become current
  // An assertion that stops the test: if the leaf had not displaced the key, the rest would pass
  // without showing anything.
  ASSERT_EQ(manager().Currentkey.get(), z.key("Leaf"));
  z.look("");
  z.look("Door");
  EXPECT_TRUE(z.shown("OpenButton"));
  // Looking at the door makes the carried key current again. openDoor works through the current
  // key, so without this it would act on the leaf.
  EXPECT_EQ(manager().Currentkey.get(), z.key("Key"));
  manager().openDoor();
  EXPECT_TRUE(z.at("Door").need_component<platform::Animator>().get_bool("doorOpened"));
  EXPECT_EQ(z.key("Key")->doorOpen.get(), &z.at("Door"));
}

// Props ------------------------------------------------------------------------

TEST(GazeProp, RaisesPickWithoutTheBarAnimationAndNeverWhileAPropIsCarried) {
  Gaze z(5);
  hud().throwBtn->set_active(true);
  z.look("Skull");
  EXPECT_TRUE(z.shown("PickButton"));
  EXPECT_FALSE(z.shown("ThrowButton"));
  // A prop raises Pick but leaves the bar's pick flag down, unlike a key, which sets both.
  EXPECT_FALSE(z.bar().get_bool("pick"));
  EXPECT_EQ(manager().CurrentProp.get(), z.at("Skull").get_component<game::Props>());
  z.look("");
  // Stands in for a prop being carried. CurrentProp is emptied as well, so that a wrong recording
  // by the next look would show.
  manager().pickObject = true;
  manager().CurrentProp = nullptr;
  z.look("Skull");
  EXPECT_FALSE(z.shown("PickButton"));
  EXPECT_TRUE(manager().CurrentProp.is_none());
}

// Level 8 -----------------------------------------------------------------------

TEST(GazeTreasureBox, RaisesOpenForTheTreasureBoxWithoutTouchingTheCurrentKey) {
  Gaze z(8);
  // Makes Key current, and the open space after it clears the latch, which would otherwise hold
  // the box back.
  z.look("Key");
  z.look("");
  // The box's collider sits on its lid, a part of the box tagged like it.
  auto& lid = z.g().object("World/TreasureBox/Lid");
  lid.set_tag("BOX");
  lid.add_component<platform::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
  // Puts the box between the last two slots of the ring, Wall near z -0.84 and BodiedKey near z
  // 1.13, whose small boxes do not reach this spot.
  z.g().object("World/TreasureBox").transform().set_position({-4, 0, 0});
  // Gives the new collider and the moved box a frame before the look; the view still points at
  // open space meanwhile.
  z.g().world().step();
  z.look_at(&lid);
  EXPECT_TRUE(z.shown("OpenButton"));
  EXPECT_EQ(manager().Currentkey.get(), z.key("Key"));
  // This flag is what later sends openDoor to the treasure box instead of the current key. Looking
  // away must drop it, as checked below.
  EXPECT_TRUE(manager().openTreasureBox);
  z.look("");
  EXPECT_FALSE(manager().openTreasureBox);
}

// Crate carries the same BOX tag as the treasure box's lid, so in level 8 the tag alone cannot
// tell them apart.
TEST(GazeTreasureBox, AnOrdinaryBoxOrLeafInLevelEightOpensItselfNotTheTreasureBox) {
  Gaze z(8);
  z.look("Crate");
  EXPECT_TRUE(z.shown("OpenButton"));
  EXPECT_EQ(manager().Currentkey.get(), z.key("Crate"));
  EXPECT_FALSE(manager().openTreasureBox);
  z.look("");
  z.look("Leaf");
  manager().openDoor();
  EXPECT_TRUE(z.at("Leaf").need_component<platform::Animator>().get_bool("left"));
  // The leaf opened through its own keys, and the treasure box's opening was not started along
  // with it.
  EXPECT_FALSE(manager().boxOpening);
}

}  // namespace
