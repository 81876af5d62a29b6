// Opening what the gaze recorded: door leaves, boxes, locked and jail doors,
// the treasure box of level 8, the door's sound and win, and the cat's run-off.

#include <gtest/gtest.h>

#include <string>

#include "cat/CatMovement.h"
#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "objects/Door.h"
#include "objects/keys.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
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

// Takes the object by value and hands it back, so calls nest around with_component. The tag is
// written on the object itself, beside its component list, not inside a component.
json tagged(json o, const char* tag) {
  o["tag"] = tag;
  return o;
}

// Under the level: a key, a door and a jail door it opens, two leaves, a box
// whose animator sits on its parent.
json doors_scene(int level) {
  json scene = player_test::player_scene();
  auto add = [&](json o) { player_test::add_to_level(scene, level, std::move(o)); };
  const std::string base = "World/Levels/Level" + std::to_string(level) + "/";
  add(tagged(with_component(object("Key"), "keys"), "pickUps"));
  // Door and Jail both name the same Key by its full path, which lets the tests open two doors
  // with one key.
  json door = with_component(object("Door"), "Door", {{"Key", base + "Key"}});
  // Each bool starts false, so a true read later can only come from the opening under test.
  door = with_component(door, "Animator", animator({{"doorOpened", false}}));
  door = with_component(door, "AudioSource", {{"clip", {{"name", "creak"}, {"length", 1.0}}}});
  add(tagged(door, "Door"));
  json jail = with_component(object("Jail"), "Door", {{"Key", base + "Key"}});
  add(tagged(with_component(jail, "Animator", animator({{"jailRoomDoor", false}})), "JailDoor"));
  // A leaf carries its own keys component: it plays both the key that is current and the door that
  // this key records. The lid below is built the same way.
  add(tagged(with_component(with_component(object("Left"), "keys"), "Animator", animator({{"left", false}})),
             "LeftDoor"));
  add(tagged(with_component(with_component(object("Right"), "keys"), "Animator", animator({{"right", false}})),
             "RightDoor"));
  // BoxOpen is declared as a trigger while the doors and leaves use bools, so a check has to ask
  // for the parameter's kind before reading it.
  json crate = with_component(object("Crate"), "Animator", animator({{"BoxOpen", "trigger"}}));
  crate["children"] = {tagged(with_component(object("Lid"), "keys"), "BOX")};
  add(crate);
  return scene;
}

std::string at_level(int level, const std::string& name) {
  return "World/Levels/Level" + std::to_string(level) + "/" + name;
}

struct OpenCase {
  const char* name;
  const char* key_object;   // whose keys is current
  const char* door_object;  // recorded in its doorOpen
  // Differs from door_object when the animator sits higher up: for the box the lid is recorded,
  // but Crate holds the animator.
  const char* animator_object;
  const char* parameter;
};

class OpenDoors : public ::testing::TestWithParam<OpenCase> {};

// Sets up by hand what a look would have left behind, calls openDoor once, and reads the animator,
// the button and the bar straight after. No frame runs in between, so the results belong to the
// call itself.
TEST_P(OpenDoors, SetsTheParameterOfTheRecordedObjectByItsTagAndLowersTheButton) {
  const OpenCase c = GetParam();
  GameplayWorld g(1, 0, doors_scene(1));
  g.world().step();
  auto& key = g.object(at_level(1, c.key_object)).need_component<game::keys>();
  // In play the gaze writes these two links. Setting them here tests openDoor without a view or a
  // collider.
  key.doorOpen = &g.object(at_level(1, c.door_object));
  manager().Currentkey = &key;
  // The button and the bar's flag are put up first; otherwise finding them down afterwards would
  // prove nothing.
  hud().openBtn->set_active(true);
  g.object("HUD/Bar").need_component<platform::Animator>().set_bool("open", true);
  manager().openDoor();
  auto& anim = g.object(at_level(1, c.animator_object)).need_component<platform::Animator>();
  // Picks the read by the parameter's kind: the box row asks whether the BoxOpen trigger is set,
  // the other rows read a bool.
  const bool set = anim.find(c.parameter)->kind == platform::AnimatorParameter::Kind::trigger
                       ? anim.is_trigger_set(c.parameter)
                       : anim.get_bool(c.parameter);
  EXPECT_TRUE(set);
  EXPECT_FALSE(hud().openBtn->active_self());
  EXPECT_FALSE(g.object("HUD/Bar").need_component<platform::Animator>().get_bool("open"));
  // Nothing is consumed: the key still points at what it opened.
  EXPECT_EQ(key.doorOpen.get(), &g.object(at_level(1, c.door_object)));
}

// The last two rows use the same Key and differ only in the recorded door, so the parameter must
// follow from the recorded object and not from the key.
INSTANTIATE_TEST_SUITE_P(Cases, OpenDoors,
                         ::testing::Values(OpenCase{"left_leaf", "Left", "Left", "Left", "left"},
                                           OpenCase{"right_leaf", "Right", "Right", "Right", "right"},
                                           OpenCase{"box_on_a_parent", "Crate/Lid", "Crate/Lid", "Crate", "BoxOpen"},
                                           OpenCase{"locked_door", "Key", "Door", "Door", "doorOpened"},
                                           OpenCase{"jail_door", "Key", "Jail", "Jail", "jailRoomDoor"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(OpenDoor, WithNothingRecordedTheButtonStaysUp) {
  GameplayWorld g(1, 0, doors_scene(1));
  g.world().step();
  // The key is current but its doorOpen was never written, which is the state this case is about.
  manager().Currentkey = g.object(at_level(1, "Key")).get_component<game::keys>();
  hud().openBtn->set_active(true);
  manager().openDoor();
  EXPECT_TRUE(hud().openBtn->active_self());
}

// Points one key at Door and then at Jail. Both must open and the hand-held object must stay
// shown, so opening a door does not use up the key.
TEST(OpenDoor, TheKeyInTheHandsOpensEveryDoorItNames) {
  GameplayWorld g(1, 0, doors_scene(1));
  g.world().step();
  auto& key = g.object(at_level(1, "Key")).need_component<game::keys>();
  manager().Currentkey = &key;
  manager().HandKey->set_active(true);
  key.doorOpen = &g.object(at_level(1, "Door"));
  manager().openDoor();
  key.doorOpen = &g.object(at_level(1, "Jail"));
  manager().openDoor();
  EXPECT_TRUE(g.object(at_level(1, "Door")).need_component<platform::Animator>().get_bool("doorOpened"));
  EXPECT_TRUE(g.object(at_level(1, "Jail")).need_component<platform::Animator>().get_bool("jailRoomDoor"));
  EXPECT_TRUE(manager().HandKey->active_self());
}

TEST(Door, PlaysItsOwnSoundAndWinsTheLevelFromItsAnimation) {
  GameplayWorld g(1, 1, doors_scene(1));
  g.world().step_frames(2);  // the level's content starts the frame after it is switched on
  auto& door = g.object(at_level(1, "Door")).need_component<game::Door>();
  auto& sound = g.object(at_level(1, "Door")).need_component<platform::AudioSource>();
  door.doorSoundPlay();
  // The clip lasts a second and no frame passes between the calls, yet both count: a second call
  // is not swallowed while the first sound is playing.
  door.doorSoundPlay();
  EXPECT_EQ(sound.play_count(), 2u);
  // Called directly in place of the animation. Winning level 1 raises the stored UnlockedLevel to
  // 2.
  door.gameWin();
  EXPECT_TRUE(g.active("HUD/WinPanel"));
  EXPECT_EQ(g.pref("UnlockedLevel"), 2);
}

// The treasure box ------------------------------------------------------------

TEST(TreasureBox, OpensOnceTurnsTheCameraAndWinsThreeSecondsLater) {
  GameplayWorld g(8, 8, doors_scene(8));
  g.world().step();
  manager().openTreasureBox = true;  // the open button in view is the treasure box's
  // No key is made current here; the openTreasureBox flag alone has to lead openDoor to the box.
  hud().openBtn->set_active(true);
  manager().openDoor();
  EXPECT_TRUE(g.object("World/TreasureBox").need_component<platform::Animator>().get_bool("openBox"));
  EXPECT_FALSE(g.active("HUD/Controls"));
  EXPECT_FALSE(hud().openBtn->active_self());
  // The dot product of two unit vectors is 1 only when they point the same way, so this checks
  // that the camera faces LookPoint. No frame has run since the press, so the turn is immediate.
  const platform::Transform& cam = g.object("World/Player/MainCamera").transform();
  const platform::Vec3 to_point =
      glm::normalize(g.object("World/TreasureBox/LookPoint").transform().position() - cam.position());
  EXPECT_NEAR(glm::dot(cam.forward(), to_point), 1.0f, 1e-5);
  g.advance_scaled(1.5);
  // Timeline from the first press: 1.5 s here, 2.98 s with no win yet, 3.02 s with the win. Had
  // this press restarted the wait, the win would come at 4.5 s and the check at 3.02 s would fail.
  manager().openDoor();  // a second press starts nothing more: the win still comes 3 s after the first
  g.advance_scaled(1.48);
  EXPECT_FALSE(g.active("HUD/WinPanel"));
  g.advance_scaled(0.04);
  EXPECT_TRUE(g.active("HUD/WinPanel"));
  EXPECT_EQ(g.pref("UnlockedLevel"), 9);
  g.advance_scaled(2.0);  // past the time a second opening would have won
  std::size_t interstitials = 0;
  // The clock now stands at 5.02 s, beyond 4.5 s, so a second win started by the second press
  // would show up here as another interstitial request.
  for (const auto& r : g.world().ads().requests()) interstitials += r.kind == "interstitial" ? 1 : 0;
  EXPECT_EQ(interstitials, 1u);
}

TEST(TreasureBox, DoorLeavesInLevelEightOpenAsAnywhereElse) {
  GameplayWorld g(8, 8, doors_scene(8));
  g.world().step();
  auto& leaf = g.object(at_level(8, "Left")).need_component<game::keys>();
  leaf.doorOpen = &leaf.game_object();
  manager().Currentkey = &leaf;
  // With the flag down, level 8 takes the ordinary path through Currentkey and its doorOpen.
  manager().openTreasureBox = false;
  manager().openDoor();
  EXPECT_TRUE(g.object(at_level(8, "Left")).need_component<platform::Animator>().get_bool("left"));
  EXPECT_FALSE(g.object("World/TreasureBox").need_component<platform::Animator>().get_bool("openBox"));
  // Longer than the 3 s the treasure box needs, so a win wrongly started by the leaf would have
  // appeared.
  g.advance_scaled(4);
  EXPECT_FALSE(g.active("HUD/WinPanel"));
}

TEST(TreasureBox, FrozenTimeHoldsTheWin) {
  GameplayWorld g(8, 8, doors_scene(8));
  g.world().step();
  manager().openTreasureBox = true;
  manager().openDoor();
  g.world().clock().set_time_scale(0);
  // At 0.02 s a frame this would be 8 s of running time, well over the 3 s wait, but a time scale
  // of 0 adds nothing to it.
  g.world().step_frames(400);
  EXPECT_FALSE(g.active("HUD/WinPanel"));
}

// The cat's run-off -----------------------------------------------------------

json cat_scene() {
  json scene = doors_scene(0);
  json cat = with_component(object("Cat"), "CatMovement", {{"target", "World/CatGoal"}});
  cat = with_component(cat, "Animator", animator({{"run", false}, {"eat", false}}));
  // The cat and its goal go under World and not under a level, so they are found whichever level
  // runs.
  player_test::add_to_root(scene, "World", cat);
  json goal = object("CatGoal");
  // At 10 units per second the cat needs 3 s to get here, longer than the 2 s until the win. That
  // gap lets the test tell the win's timer from the arrival.
  goal["position"] = {30, 0, 0};
  player_test::add_to_root(scene, "World", goal);
  return scene;
}

TEST(CatRun, PullsTheCatToItsGoalNeverPastItAndWinsTwoSecondsLater) {
  GameplayWorld g(0, 0, cat_scene());
  g.world().step();
  auto& cat = g.object("World/Cat");
  auto& k = g.object(at_level(0, "Key")).need_component<game::keys>();
  k.catRun();
  // Checked before the next frame: the run flag, the hidden arrow and catCanRun are set by the
  // call, while the movement waits for a frame.
  EXPECT_TRUE(cat.need_component<platform::Animator>().get_bool("run"));
  EXPECT_FALSE(g.active("World/Arrow"));
  EXPECT_TRUE(k.catCanRun);
  g.world().step();
  // One frame of 0.02 s at 10 units per second moves the cat 0.2 units.
  EXPECT_NEAR(cat.transform().position().x, 0.2f, 1e-4);  // 10 units per second
  // With the frame above this makes 1.92 s, just short of the win; the next 0.12 s brings it to
  // 2.04 s.
  g.advance_scaled(1.9);
  EXPECT_FALSE(g.active("HUD/WinPanel"));
  g.advance_scaled(0.12);
  // Won whether or not the cat arrived: the goal is 30 units away.
  EXPECT_TRUE(g.active("HUD/WinPanel"));
  EXPECT_FALSE(g.active("HUD/Controls"));
  EXPECT_EQ(g.pref("UnlockedLevel"), 1);
  EXPECT_LT(cat.transform().position().x, 30.0f);
  // About 4.04 s in all, a second more than the cat needs. Exactly 30 shows that the last step is
  // cut at the goal and that later frames do not push on.
  g.advance_scaled(2);
  EXPECT_FLOAT_EQ(cat.transform().position().x, 30.0f);  // arrives, and stays
  g.world().step_frames(3);
  // The empty check must come first, because back() on an empty list is undefined.
  EXPECT_TRUE(g.world().ads().requests().empty() ||
              g.world().ads().requests().back().kind != "interstitial");  // no completion hook on this path
  EXPECT_FALSE(g.log_contains("MissingReference"));
}

TEST(CatRun, DoesNothingOutsideTheFirstLevel) {
  json scene = cat_scene();
  GameplayWorld g(4, 4, scene);
  g.world().step();
  // Level 4 runs, but the scene's key lies under level 0, so the component is fetched there and
  // called directly.
  auto& k = g.object(at_level(0, "Key"));
  k.need_component<game::keys>().catRun();
  EXPECT_FALSE(k.need_component<game::keys>().catCanRun);
  EXPECT_FALSE(g.object("World/Cat").need_component<platform::Animator>().get_bool("run"));
  // Beyond the 2 s after which a run in the first level would have won.
  g.advance_scaled(3);
  EXPECT_FALSE(g.active("HUD/WinPanel"));
}

}  // namespace
