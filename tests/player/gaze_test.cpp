// The gaze's decision table: what each looked-at object raises and records,
// the latch that only open space clears, the locked door's key rule, the
// level-8 treasure box.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "platform/animator.h"
#include "platform/widgets.h"
#include "player/Door.h"
#include "player/Props.h"
#include "player/keys.h"
#include "player/playerControls.h"
#include "player/player_fixture.h"
#include "player/scripted_physics.h"

namespace {

using flow_test::GameplayWorld;
using game::GameManager;
using game::UIManager;
using player_test::animator;
using player_test::json;
using player_test::object;
using player_test::with_component;

GameManager& manager() { return *GameManager::instance; }
UIManager& hud() { return *UIManager::instance; }

json tagged(json o, const char* tag) {
  o["tag"] = tag;
  return o;
}

json gaze_scene(int level) {
  json scene = player_test::player_scene();
  const std::string base = "World/Levels/Level" + std::to_string(level) + "/";
  auto add = [&](json o) { player_test::add_to_level(scene, level, std::move(o)); };
  add(tagged(with_component(object("Key"), "keys"), "pickUps"));
  add(tagged(with_component(object("OtherKey"), "keys"), "pickUps"));
  add(tagged(object("BareKey"), "pickUps"));
  add(tagged(with_component(with_component(object("Door"), "Door", {{"Key", base + "Key"}}), "Animator",
                            animator({{"doorOpened", false}})),
             "Door"));
  add(tagged(with_component(object("Jail"), "Door", {{"Key", base + "Key"}}), "JailDoor"));
  add(tagged(with_component(object("Unkeyed"), "Door"), "Door"));
  add(tagged(with_component(with_component(object("Leaf"), "keys"), "Animator", animator({{"left", false}})),
             "LeftDoor"));
  add(tagged(with_component(object("Crate"), "keys"), "BOX"));
  add(tagged(with_component(object("Skull"), "Props"), "Props"));
  add(object("Wall"));
  // The gaze sits on the player's camera.
  for (auto& o : scene["objects"][0]["children"]) {
    if (o["name"] != "Player") continue;
    o["children"][0]["components"].push_back(
        {{"class", "playerControls"}, {"fields", {{"buttonsAnimator", "HUD/Bar"}}}});
  }
  return scene;
}

class Gaze {
 public:
  explicit Gaze(int level) : g_(level, 0, gaze_scene(level)) {
    physics_ = std::make_unique<player_test::ScriptedPhysics>();
    g_.world().step();
    g_.object("World/Player").set_active(true);  // the handover
    g_.world().step();
    base_ = "World/Levels/Level" + std::to_string(level) + "/";
  }
  GameplayWorld& g() { return g_; }
  player_test::ScriptedPhysics& physics() { return *physics_; }
  platform::GameObject& at(const std::string& name) { return g_.object(base_ + name); }
  /// One frame with the gaze on `name` ("" for open space).
  void look(const std::string& name, float distance = 2.0f) {
    physics_->aim(name.empty() ? nullptr : &at(name), distance);
    g_.world().step();
  }
  game::keys* key(const std::string& name) { return at(name).get_component<game::keys>(); }
  game::playerControls& controls() {
    return g_.object("World/Player/MainCamera").need_component<game::playerControls>();
  }
  platform::Animator& bar() { return g_.object("HUD/Bar").need_component<platform::Animator>(); }
  bool shown(const char* button) { return g_.object(std::string("HUD/") + button).active_self(); }

 private:
  GameplayWorld g_;
  std::unique_ptr<player_test::ScriptedPhysics> physics_;
  std::string base_;
};

TEST(GazeRay, IsCastFromTheViewAlongItsForwardAtMostFifteenUnits) {
  Gaze z(1);
  z.g().object("World/Player").transform().set_position({1, 2, 3});
  z.g().object("World/Player").transform().set_rotation(platform::euler({0, 90, 0}));
  z.look("");
  EXPECT_EQ(z.physics().last_length, 15.0f);
  EXPECT_EQ(z.physics().last_origin, platform::Vec3(1, 2, 3));
  EXPECT_NEAR(z.physics().last_direction.x, 1.0f, 1e-5);
  z.look("Key", 14.9f);
  EXPECT_TRUE(z.shown("PickButton"));
  z.look("");
  z.look("Key", 15.1f);
  EXPECT_FALSE(z.shown("PickButton"));
}

TEST(GazeOpenSpace, LowersPickAndOpenResetsTheBarClearsTheLineAndLeavesThrowUp) {
  Gaze z(1);
  z.look("Key");
  hud().openBtn->set_active(true);
  hud().throwBtn->set_active(true);
  z.bar().set_bool("open", true);
  z.bar().set_bool("throw", true);
  z.look("");
  EXPECT_FALSE(z.shown("PickButton"));
  EXPECT_FALSE(z.shown("OpenButton"));
  EXPECT_TRUE(z.shown("ThrowButton"));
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

TEST_P(GazeLatch, OnlyOpenSpaceClearsIt) {
  const LatchCase c = GetParam();
  Gaze z(1);
  z.look(c.first);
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

INSTANTIATE_TEST_SUITE_P(Cases, GazeLatch,
                         ::testing::Values(LatchCase{"Key", "Skull", true}, LatchCase{"Key", "OtherKey", true},
                                           LatchCase{"Key", "Crate", true}, LatchCase{"Crate", "Key", true},
                                           LatchCase{"Key", "Leaf", false},  // leaves ignore the latch
                                           LatchCase{"Wall", "Key", false}));  // another hit sets no latch

TEST(GazeLatch, AJailDoorIsBlockedByTheLatchAndALockedDoorIsNot) {
  Gaze z(1);
  z.look("Key");
  manager().HandKey->set_active(true);
  z.look("Jail");
  EXPECT_FALSE(z.shown("OpenButton"));
  z.look("Door");
  EXPECT_TRUE(z.shown("OpenButton"));
}

TEST(GazeLeaf, RecordsItselfEveryFrameAndRaisesTheOpenButtonAgain) {
  Gaze z(1);
  z.look("Leaf");
  EXPECT_TRUE(z.shown("OpenButton"));
  EXPECT_TRUE(z.bar().get_bool("open"));
  EXPECT_EQ(manager().Currentkey.get(), z.key("Leaf"));
  EXPECT_EQ(z.key("Leaf")->doorOpen.get(), &z.at("Leaf"));
  manager().openDoor();  // opens and lowers the button
  EXPECT_FALSE(z.shown("OpenButton"));
  z.look("Leaf");
  EXPECT_TRUE(z.shown("OpenButton"));
}

// The locked door ---------------------------------------------------------------

struct DoorCase {
  const char* name;
  const char* recorded;  // the key looked at last, "" for none
  bool carried;          // the hand-held object is shown
  bool door_recorded;
  bool raised;
};

class GazeLockedDoor : public ::testing::TestWithParam<DoorCase> {};

TEST_P(GazeLockedDoor, OpensOnlyForItsKeyRecordedAndTheHandsFull) {
  const DoorCase c = GetParam();
  Gaze z(1);
  if (*c.recorded != '\0') z.look(c.recorded);
  manager().HandKey->set_active(c.carried);
  z.look("");
  z.look("Door");
  EXPECT_EQ(z.shown("OpenButton"), c.raised);
  EXPECT_EQ(z.bar().get_bool("open"), c.raised);
  EXPECT_EQ(manager().Currentdoor.get() != nullptr, c.door_recorded);
  EXPECT_EQ(z.key("Key")->doorOpen.get() == &z.at("Door"), c.door_recorded);
}

INSTANTIATE_TEST_SUITE_P(Cases, GazeLockedDoor,
                         ::testing::Values(DoorCase{"its_key_carried", "Key", true, true, true},
                                           DoorCase{"its_key_seen_not_carried", "Key", false, true, false},
                                           DoorCase{"another_key", "OtherKey", true, false, false},
                                           DoorCase{"no_key_yet", "", true, false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(GazeLockedDoor, WithoutAKeyItNeverRaisesTheButton) {
  Gaze z(1);
  z.look("Key");
  manager().HandKey->set_active(true);
  z.look("Unkeyed");
  EXPECT_FALSE(z.shown("OpenButton"));
  EXPECT_TRUE(manager().Currentdoor.is_none());
}

TEST(GazeLockedDoor, TheCarriedKeyStillOpensItsDoorAfterTheGazeCrossedADoorLeaf) {
  Gaze z(1);
  z.look("Key");
  manager().PickObject();
  z.look("Leaf");  // the leaf's own keys become current
  ASSERT_EQ(manager().Currentkey.get(), z.key("Leaf"));
  z.look("");
  z.look("Door");
  EXPECT_TRUE(z.shown("OpenButton"));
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
  EXPECT_FALSE(z.bar().get_bool("pick"));
  EXPECT_EQ(manager().CurrentProp.get(), z.at("Skull").get_component<game::Props>());
  z.look("");
  manager().pickObject = true;
  manager().CurrentProp = nullptr;
  z.look("Skull");
  EXPECT_FALSE(z.shown("PickButton"));
  EXPECT_TRUE(manager().CurrentProp.is_none());
}

// Level 8 -----------------------------------------------------------------------

TEST(GazeTreasureBox, RaisesOpenForTheTreasureBoxWithoutTouchingTheCurrentKey) {
  Gaze z(8);
  z.look("Key");
  z.look("");
  z.physics().aim(&z.g().object("World/TreasureBox/Lid"));  // a part of the box
  z.g().object("World/TreasureBox/Lid").set_tag("BOX");
  z.g().world().step();
  EXPECT_TRUE(z.shown("OpenButton"));
  EXPECT_EQ(manager().Currentkey.get(), z.key("Key"));
  EXPECT_TRUE(manager().openTreasureBox);
  z.look("");
  EXPECT_FALSE(manager().openTreasureBox);
}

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
  EXPECT_FALSE(manager().boxOpening);
}

}  // namespace
