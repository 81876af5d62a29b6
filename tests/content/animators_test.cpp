// The game's animator controller assets and the doors that use them.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/game_components.h"
#include "flow/GameManager.h"
#include "platform/animator.h"
#include "platform/animator_controller.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "runtime/animator_controller_files.h"
#include "runtime/world.h"
#include "support/shipped_level.h"

namespace {

const std::filesystem::path content_dir = HAUNTED_CONTENT_DIR;

TEST(ControllerAssets, EveryAssetLoads) {
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(content_dir / "animators")) {
    if (entry.path().extension() != ".json") continue;
    ++seen;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    try {
      const auto controller = runtime::load_animator_controller(content_dir, name);
      EXPECT_EQ(controller->name, name);
    } catch (const platform::FieldError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  EXPECT_GT(seen, 0u);
}

struct DoorCase {
  const char* path;
  const char* parameter;  // the bool (or trigger) that opens it
  bool trigger;
  std::vector<std::string> opening_calls;  // the events of its opening state, in order
};

// Each door and box of the level content opens through its parameter, and
// the final doors' openings end in Door.gameWin.
TEST(ControllerAssets, GamePlayDoorsOpenThroughTheirParameterAndTheFinalOnesWin) {
  support::ShippedLevel shipped(0);
  ASSERT_TRUE(shipped.opened());
  runtime::World& world = shipped.world();
  const DoorCase cases[] = {
      {"Levels/Level1/BackDoor", "doorOpened", false, {"doorSoundPlay", "gameWin"}},
      {"Levels/Level3/EscapeDoor", "left", false, {"doorSoundPlay", "gameWin"}},
      {"Levels/Level4/JailDoor", "jailRoomDoor", false, {"doorSoundPlay", "gameWin"}},
      {"Levels/Level8/TreasureBox", "openBox", false, {}},
      {"Levels/Level8/Boxes/Box0", "BoxOpen", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    platform::GameObject* door = world.find(c.path);
    ASSERT_NE(door, nullptr);
    auto& anim = door->need_component<platform::Animator>();
    ASSERT_NE(anim.controller, nullptr);
    std::vector<std::string> calls;
    for (const auto& state : anim.controller->layers.at(0).states) {
      if (state.name != "Opening") continue;
      for (const auto& e : state.events) calls.push_back(e.call);
    }
    EXPECT_EQ(calls, c.opening_calls);
    if (!c.opening_calls.empty()) {
      bool has_door = false;
      for (const auto& component : door->components()) has_door = has_door || component->class_name() == "Door";
      EXPECT_TRUE(has_door) << "the opening's events call Door's operations";
    }
    EXPECT_EQ(anim.current_state_name(0), "Closed");
    if (c.trigger) {
      anim.set_trigger(c.parameter);
    } else {
      anim.set_bool(c.parameter, true);
    }
    for (int i = 0; i < 200; ++i) anim.update(0.02f);  // 4 s: longer than any opening
    EXPECT_EQ(anim.current_state_name(0), "Open");
  }
}

struct SwingCase {
  const char* level;
  const char* path;
  const char* parameter;
  platform::Vec3 origin;  // a ray across the doorway, at chest height
  platform::Vec3 direction;
};

// Each level's door stands in its doorway until it opens; then its leaf has
// swung about its edge out of the way and the same ray goes past it into the
// room (or, in an outer wall, on to the wall behind). The boxes lift their lids.
TEST(ControllerAssets, GamePlayDoorsSwingOutOfTheirDoorwaysAndBoxesLiftTheirLids) {
  support::ShippedLevel shipped(0);
  ASSERT_TRUE(shipped.opened());
  runtime::World& world = shipped.world();
  const SwingCase cases[] = {
      {"Levels/Level1", "Levels/Level1/BackDoor", "doorOpened", {45, 5, -5}, {1, 0, 0}},
      {"Levels/Level3", "Levels/Level3/EscapeDoor", "left", {-45, 5, -12.5f}, {-1, 0, 0}},
      {"Levels/Level4", "Levels/Level4/JailDoor", "jailRoomDoor", {0, 5, 60}, {-1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    world.find(c.level)->set_active(true);
    platform::GameObject* door = world.find(c.path);
    ASSERT_NE(door, nullptr);
    door->set_active(true);
    platform::Physics& physics = world.physics();
    physics.sync_transforms();
    platform::RaycastHit hit;
    ASSERT_TRUE(physics.raycast(c.origin, c.direction, 60, &hit));
    ASSERT_EQ(hit.object, door);
    const float door_distance = hit.distance;
    auto& anim = door->need_component<platform::Animator>();
    anim.set_bool(c.parameter, true);
    for (int i = 0; i < 200; ++i) anim.update(0.02f);
    ASSERT_EQ(anim.current_state_name(0), "Open");
    physics.sync_transforms();
    const bool met = physics.raycast(c.origin, c.direction, 60, &hit);
    EXPECT_TRUE(!met || (hit.object != door && hit.distance > door_distance)) << hit.object->path();
    // Swung into the room the ray comes from or goes into, never through the wall it stands in.
    EXPECT_GT(std::abs(door->transform().forward().x), 0.99f);
    world.find(c.level)->set_active(false);
  }
  for (const char* box : {"Levels/Level8/TreasureBox", "Levels/Level8/Boxes/Box0"}) {
    SCOPED_TRACE(box);
    auto& anim = world.find(box)->need_component<platform::Animator>();
    platform::GameObject* lid = world.find(std::string(box) + "/Lid");
    ASSERT_NE(lid, nullptr);
    if (anim.controller->parameters.at(0).kind == platform::AnimatorParameter::Kind::trigger) {
      anim.set_trigger("BoxOpen");
    } else {
      anim.set_bool("openBox", true);
    }
    for (int i = 0; i < 200; ++i) anim.update(0.02f);
    // Turned back by 100 degrees about its back edge: its up now leans away, toward -z.
    EXPECT_LT(lid->transform().up().z, -0.9f);
  }
}

// The voice doll listens for two current states and two next states (the
// latter only visible while a transition is under way): its cycle shows all four.
// Level 3's throw sets the book's "destroy": the book in the hands must show
// it, falling away from the view, and stay gone.
TEST(ControllerAssets, TheBookInTheHandsFallsAwayWhenItIsThrownIntoTheFire) {
  support::ShippedLevel shipped(3);
  ASSERT_TRUE(shipped.opened());
  shipped.play();
  platform::GameObject& book = shipped.object("Player/MainCamera/Hands/Book");
  ASSERT_TRUE(book.active_in_hierarchy());
  const platform::Vec3 held = book.transform().local_position();
  game::GameManager::instance->throwPickUps();
  shipped.advance(2.0);
  auto& anim = book.need_component<platform::Animator>();
  EXPECT_TRUE(anim.get_bool("destroy"));
  EXPECT_EQ(anim.current_state_name(0), "Burnt");
  EXPECT_LT(book.transform().local_position().y, held.y - 0.3f);
  EXPECT_EQ(support::joined(shipped.problems()), "");
}

TEST(ControllerAssets, VoiceDollCycleShowsEveryStateTheVoiceWaitsFor) {
  support::ShippedLevel shipped(0);
  ASSERT_TRUE(shipped.opened());
  runtime::World& world = shipped.world();
  auto& anim = world.find("Levels/Level6/VentriloquistDoll")->need_component<platform::Animator>();
  std::set<std::string> seen;
  const std::pair<const char*, bool> wanted[] = {
      {"Creepiness#1 PART 1", false}, {"Creepiness2", false}, {"STAND UP", true}, {"Creepiness#3", true}};
  for (int frame = 0; frame < 2000; ++frame) {  // 40 s: two cycles
    anim.update(0.02f);
    for (const auto& [name, as_next] : wanted) {
      const platform::AnimatorStateInfo info = as_next ? anim.next_state(0) : anim.current_state(0);
      if (info.shortNameHash == platform::Animator::string_to_hash(name)) seen.insert(name);
    }
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Creepiness#1 PART 1", "Creepiness2", "STAND UP", "Creepiness#3"}));
}

TEST(InputWidgetContent, GamePlayJoystickAndJumpButtonFeedTheVirtualInput) {
  support::ShippedLevel shipped(0);
  ASSERT_TRUE(shipped.opened());
  runtime::World& world = shipped.world();
  world.step_frames(2);
  platform::GameObject* controls = world.find("HUD/Controls");
  ASSERT_NE(controls, nullptr);
  controls->set_active(true);  // as the handover does
  world.input().set_touches({{0, {100, 100}}});
  world.queue_pointer_down(*world.find("HUD/Controls/Joystick"), platform::PointerEvent{0, {100, 100}});
  world.queue_pointer_down(*world.find("HUD/Controls/Jump"), platform::PointerEvent{1, {900, 100}});
  world.step();
  world.input().set_touches({{0, {100, 190}}});
  world.step();
  EXPECT_NEAR(platform::input().axis("Vertical"), 1.0f, 1e-5f);
  EXPECT_TRUE(platform::input().button("Jump"));
  controls->set_active(false);  // a win or a death hides the controls
  EXPECT_EQ(platform::input().axis("Vertical"), 0.0f);
  EXPECT_FALSE(platform::input().button("Jump"));
}

}  // namespace
