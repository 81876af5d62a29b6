// Animator state machines: transitions and events at their frame, trigger
// consumption, conditions, and controllers refused at load.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/animator_controller.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "runtime/scene_loader.h"
#include "support/world_fixture.h"

namespace {

using platform::Animator;

/// Notes the frame of every animation event it receives, by operation.
class EventProbe : public platform::Component {
 public:
  // Looking up an operation with [] adds an empty list if it was never called, so a test can ask
  // for the size of an event that did not happen.
  std::map<std::string, std::vector<std::uint64_t>> frames;
  void note(const char* op) { frames[op].push_back(platform::clock().frame_count()); }
  void doorSoundPlay() { note("doorSoundPlay"); }
  void halfway() { note("halfway"); }
  void gameWin() { note("gameWin"); }
  void tick() { note("tick"); }
  // Notes the call before switching the object off, so the probe has a record of the very event
  // that stops its animator.
  void hide() {
    note("hide");
    game_object().set_active(false);
  }
  // Changes the animator's state from inside an event, that is, while the animator is still in its
  // update.
  void restart() {
    note("restart");
    get_component<Animator>()->play("Idle");
  }
  // An event's "call" is looked up among these names. One that no component registers, such as
  // 'nobody' in a test below, ends as a line in the log.
  static void describe(platform::ClassBuilder<EventProbe>& c) {
    c.operation("restart", &EventProbe::restart)
        .operation("doorSoundPlay", &EventProbe::doorSoundPlay)
        .operation("halfway", &EventProbe::halfway)
        .operation("gameWin", &EventProbe::gameWin)
        .operation("tick", &EventProbe::tick)
        .operation("hide", &EventProbe::hide);
  }
};

// The controller text is pasted in as a JSON value, so it can be an object or a quoted asset name.
// Extra components must bring their own leading comma. The load tests depend on this layout: the
// Animator is component 0, which fixes their JSON pointers, and it stands on the second line of
// the text, which gives "door.json:2".
std::string scene_with(const std::string& controller, const std::string& extra_components = "") {
  return R"({"format": 1, "objects": [{"name": "Door", "components": [
    {"class": "Animator", "fields": {"controller": )" +
         controller + R"(}}, {"class": "EventProbe"})" + extra_components + "]}]}";
}

// A door: closed until "doorOpened", a 0.1 s blend into a 1 s opening with
// events at its start, middle and end, then open, ticking twice a second.
constexpr const char* kDoor = R"({"format": 1,
  "parameters": {"doorOpened": false},
  "layers": [{"name": "Base", "default": "Closed", "states": [
    {"name": "Closed", "loop": true, "transitions": [
      {"to": "Opening", "when": [{"parameter": "doorOpened", "is": true}], "duration": 0.1}]},
    {"name": "Opening", "length": 1, "events": [
      {"time": 0, "call": "doorSoundPlay"}, {"time": 0.5, "call": "halfway"}, {"time": 1, "call": "gameWin"}],
     "transitions": [{"to": "Open", "atEnd": true}]},
    {"name": "Open", "loop": true, "length": 0.5, "events": [{"time": 0.5, "call": "tick"}]}
  ]}]})";

// Holds a world for one test, with shorthands for the object "Door" that scene_with builds. Both
// accessors look the component up at the time of the call, so the scene has to be open first.
class AnimatorMachine : public ::testing::Test {
 protected:
  // The probe's class must be known before a test opens a scene that names it.
  AnimatorMachine() { support::WorldFixture::register_class<EventProbe>("EventProbe"); }
  Animator& animator() { return f.component<Animator>("Door"); }
  EventProbe& probe() { return f.component<EventProbe>("Door"); }
  // Goes by the clock's count and not by a number of steps, so tests can state the frame they
  // mean. If that frame has been reached already, nothing runs.
  void step_to(std::uint64_t frame) {
    while (platform::clock().frame_count() < frame) f.world().step();
  }
  support::WorldFixture f;
};

// Frames are 0.02 s; the animator runs in the late step. Frame 2 takes the
// transition, frame 3 is the opening's first step, frame 7 ends the blend,
// and the opening's time after frame n is (n - 2) * 0.02 s.
TEST_F(AnimatorMachine, TransitionsAndEventsHappenAtTheirFrame) {
  f.open(scene_with(kDoor));
  step_to(1);
  EXPECT_EQ(animator().current_state_name(0), "Closed");
  // Set after frame 1 has finished, so frame 2 is the first to see it.
  animator().set_bool("doorOpened", true);
  step_to(2);
  // During a blend the current state is still the one being left; the state being entered is
  // reported by next_state until the blend is over.
  EXPECT_EQ(animator().current_state(0).shortNameHash, Animator::string_to_hash("Closed"));
  EXPECT_TRUE(animator().next_state(0).is_name("Opening"));
  step_to(6);
  EXPECT_TRUE(animator().in_transition(0));
  step_to(7);
  EXPECT_FALSE(animator().in_transition(0));
  // A hash of 0 stands for no next state, the normal answer outside a transition.
  EXPECT_EQ(animator().next_state(0).shortNameHash, 0);
  EXPECT_TRUE(animator().current_state(0).is_name("Opening"));
  // After frame 7 the opening has run (7 - 2) * 0.02 = 0.1 s of its 1 s. Its time has been
  // counting since the blend began and does not start again when the blend ends.
  EXPECT_NEAR(animator().current_state(0).normalizedTime, 0.1f, 1e-4f);
  // (52 - 2) * 0.02 is exactly 1 s: the event at the end fires and the atEnd transition leaves for
  // "Open" in the same frame.
  step_to(52);
  EXPECT_EQ(animator().current_state_name(0), "Open");
  step_to(120);
  // "halfway" is due at 0.5 s, which is frame 27. "Open" lasts 0.5 s and ticks at its middle, 0.25
  // s after frame 52; that is 12.5 frames, so the tick comes with the 13th, frame 65, and then
  // once per loop of 25 frames. Comparing the complete map also rules out repeated calls and calls
  // of the other operations.
  const std::map<std::string, std::vector<std::uint64_t>> expected = {
      {"doorSoundPlay", {3}}, {"halfway", {27}}, {"gameWin", {52}}, {"tick", {65, 90, 115}}};
  EXPECT_EQ(probe().frames, expected);
}

// Two objects name one asset. They share the loaded controller, yet each animator keeps its own
// state and parameters: opening "Door" leaves "Twin" closed.
TEST_F(AnimatorMachine, ControllerFromTheContentFolderIsSharedAndItsParametersJoinTheScenes) {
  f.write_content("animators/Door.json", kDoor);
  f.open(R"({"format": 1, "objects": [
    {"name": "Door", "components": [{"class": "Animator", "fields": {"controller": "Door", "parameters": {"extra": 3}}},
                                    {"class": "EventProbe"}]},
    {"name": "Twin", "components": [{"class": "Animator", "fields": {"controller": "Door"}}]}]})");
  EXPECT_EQ(animator().controller, f.component<Animator>("Twin").controller);
  EXPECT_FALSE(animator().get_bool("doorOpened"));  // the controller's default, before the first step
  // "extra" is declared by the scene and not by the controller; the two sets are joined, and
  // neither replaces the other.
  EXPECT_EQ(animator().get_int("extra"), 3);
  animator().set_bool("doorOpened", true);
  // The opening ends at about frame 52, so 60 frames are enough to arrive in "Open".
  f.world().step_frames(60);
  EXPECT_EQ(animator().current_state_name(0), "Open");
  EXPECT_EQ(f.component<Animator>("Twin").current_state_name(0), "Closed");
}

TEST_F(AnimatorMachine, EventsCallEveryComponentWithTheOperationAndLogWhenNoneHasIt) {
  // An event's time is a fraction of the state's length: 0.5 of 0.1 s is 0.05 s. No default state
  // is named here, and the machine starts in the first one.
  const std::string controller = R"({"format": 1, "layers": [{"states": [
    {"name": "Idle", "loop": true, "length": 0.1, "events": [{"time": 0.5, "call": "tick"}, {"time": 0.5, "call": "nobody"}]}]}]})";
  f.open(scene_with(controller, R"(, {"class": "EventProbe"})"));
  f.world().step_frames(3);  // 0.06 s: the events at 0.05 s have passed once
  // Read by index, because the object has two probes and a lookup by type gives one. Index 0 is
  // the Animator.
  const auto& probes = f.object("Door").components();
  EXPECT_EQ(static_cast<EventProbe&>(*probes[1]).frames["tick"].size(), 1u);
  EXPECT_EQ(static_cast<EventProbe&>(*probes[2]).frames["tick"].size(), 1u);
  EXPECT_EQ(f.log_count("event 'nobody' of state 'Idle': no component of the object has that operation"), 1u);
}

TEST_F(AnimatorMachine, EventThatSwitchesTheObjectOffStopsTheRestOfTheStep) {
  // The events are due at 0.01 s and 0.02 s, both within the first step of 0.02 s. "hide" comes
  // first and switches the object off, so "tick" must be dropped although its time has come.
  const std::string controller = R"({"format": 1, "layers": [{"states": [
    {"name": "Idle", "length": 0.1, "events": [{"time": 0.1, "call": "hide"}, {"time": 0.2, "call": "tick"}]}]}]})";
  f.open(scene_with(controller));
  // Runs on past the first step, to show that an animator on an inactive object neither repeats
  // "hide" nor makes up for "tick".
  f.world().step_frames(5);
  EXPECT_EQ(probe().frames["hide"].size(), 1u);
  EXPECT_TRUE(probe().frames["tick"].empty());
  EXPECT_FALSE(f.object("Door").active_in_hierarchy());
}

// The event runs in the blend's target: it ends the transition under way.
TEST_F(AnimatorMachine, EventThatJumpsItsLayerMidTransitionDecidesTheState) {
  // The blend lasts 0.5 s, or 25 frames, so the event at time 0 of "Next" is sure to arrive while
  // the transition is still under way.
  const std::string controller = R"({"format": 1, "parameters": {"go": false}, "layers": [{"states": [
    {"name": "Idle", "loop": true, "transitions": [{"to": "Next", "when": [{"parameter": "go", "is": true}], "duration": 0.5}]},
    {"name": "Next", "loop": true, "events": [{"time": 0, "call": "restart"}]}]}]})";
  f.open(scene_with(controller));
  f.world().step();
  animator().set_bool("go", true);
  f.world().step_frames(2);  // the transition begins, then its target's first step calls restart
  EXPECT_EQ(probe().frames["restart"].size(), 1u);
  // play() inside the event has ended the blend after a single step of its target; the update that
  // called the event must not put the transition back.
  EXPECT_FALSE(animator().in_transition(0));
  // Without this the condition would still hold, and "Idle" would set off for "Next" again in the
  // following step.
  animator().set_bool("go", false);
  f.world().step();
  EXPECT_EQ(animator().current_state_name(0), "Idle");
}

// The scene's declarations meet the controller's: weights for the layers the
// scene did not give, and a parameter of another kind logged once and inert.
TEST_F(AnimatorMachine, SceneDeclarationsMeetTheControllers) {
  // Layer 0 and layer 1 take their weights from the scene's list, 1 and 0.25. The list ends there,
  // so layer 2 keeps the controller's 0.75.
  f.open(R"({"format": 1, "objects": [{"name": "Door", "components": [{"class": "Animator", "fields": {
    "parameters": {"open": 1}, "layerWeights": [1, 0.25],
    "controller": {"format": 1, "parameters": {"open": false}, "layers": [
      {"states": [{"name": "Shut", "loop": true, "transitions": [{"to": "Wide", "when": [{"parameter": "open", "is": true}]}]},
                  {"name": "Wide"}]},
      {"states": [{"name": "Chase"}]},
      {"weight": 0.75, "states": [{"name": "Attack"}]}]}}}, {"class": "EventProbe"}]}]})");
  EXPECT_EQ(animator().layer_weight(2), 0.75f);  // before the machine runs
  animator().set_layer_weight(2, 0.5f);
  EXPECT_EQ(animator().layer_weight(1), 0.25f);
  EXPECT_EQ(animator().layer_weight(2), 0.5f);
  // The scene's "open" is an int and the controller's condition wants a bool. Even the value 1
  // does not count as true, so the first layer stays in "Shut".
  animator().set_int("open", 1);
  f.world().step_frames(3);
  EXPECT_EQ(animator().current_state_name(0), "Shut");
  // The mismatch affects that one condition; the other layers still start and run.
  EXPECT_EQ(animator().current_state_name(2), "Attack");
  // One line after three frames: the mismatch is not logged again with each step. A controller
  // written directly into the scene goes by the name 'inline'.
  EXPECT_EQ(f.log_count("parameter 'open' is an int in the scene but a bool in controller 'inline'"), 1u);
}

// Two transitions want the trigger "Die", and "armed" decides between them: true leads from "Idle"
// to "Hurt", false leads from any state to "Dead". "Hurt" has no transition of its own, so while
// "armed" is true nothing there can take the trigger.
constexpr const char* kDeath = R"({"format": 1,
  "parameters": {"Die": "trigger", "armed": false},
  "layers": [{"states": [
    {"name": "Idle", "loop": true, "transitions": [
      {"to": "Hurt", "when": [{"parameter": "Die"}, {"parameter": "armed", "is": true}]}]},
    {"name": "Hurt", "loop": true},
    {"name": "Dead", "loop": true}],
   "anyState": [{"to": "Dead", "when": [{"parameter": "Die"}, {"parameter": "armed", "is": false}]}]}]})";

TEST_F(AnimatorMachine, ATriggerIsConsumedByTheTransitionItFiresOnly) {
  f.open(scene_with(kDeath));
  f.world().step();
  animator().set_bool("armed", true);
  // Setting a trigger does not move the machine by itself; the next step tests the conditions and,
  // on taking the transition, clears the trigger.
  animator().set_trigger("Die");
  f.world().step();
  EXPECT_EQ(animator().current_state_name(0), "Hurt");
  EXPECT_FALSE(animator().is_trigger_set("Die"));
  // Set again where no transition takes it (Hurt has none, "armed" blocks the
  // any-state one): it stays set until one does.
  animator().set_trigger("Die");
  // Three frames in which the any-state transition is tested and fails on "armed". A failed test
  // must leave the trigger set.
  f.world().step_frames(3);
  EXPECT_TRUE(animator().is_trigger_set("Die"));
  // Now both conditions of the any-state transition hold, and the trigger that has been waiting is
  // used at once.
  animator().set_bool("armed", false);
  f.world().step();
  EXPECT_EQ(animator().current_state_name(0), "Dead");
  EXPECT_FALSE(animator().is_trigger_set("Die"));
  // An any-state transition does not restart the state it leads to.
  animator().set_trigger("Die");
  f.world().step();
  // Still set because the machine is already in "Dead": the transition is not taken, and so
  // nothing consumes the trigger.
  EXPECT_TRUE(animator().is_trigger_set("Die"));
}

// The order of the transitions decides when several hold. With count 3, both "Many" and "Some"
// hold and "Many" comes first; with count 2 and speed 9, "Exact" comes before "Fast". A transition
// with two conditions needs both: angry with count 0 stays in "Idle", since 0 is not less than 0.
TEST_F(AnimatorMachine, ConditionsOnIntsFloatsAndBools) {
  f.open(scene_with(R"({"format": 1,
    "parameters": {"count": 0, "speed": 0.0, "angry": false},
    "layers": [{"states": [
      {"name": "Idle", "loop": true, "transitions": [
        {"to": "Angry", "when": [{"parameter": "angry", "is": true}, {"parameter": "count", "less": 0}]},
        {"to": "Many", "when": [{"parameter": "count", "greater": 2}]},
        {"to": "Exact", "when": [{"parameter": "count", "equals": 2}]},
        {"to": "Fast", "when": [{"parameter": "speed", "greater": 0.5}]},
        {"to": "Slow", "when": [{"parameter": "speed", "less": -0.5}]},
        {"to": "Some", "when": [{"parameter": "count", "notEquals": 0}]}]},
      {"name": "Angry"}, {"name": "Many"}, {"name": "Exact"}, {"name": "Fast"}, {"name": "Slow"}, {"name": "Some"}]}]})"));
  struct Case {
    int count;
    float speed;
    bool angry;
    const char* state;
  };
  const Case cases[] = {
      {-1, 0.0f, true, "Angry"}, {-1, 0.0f, false, "Some"}, {3, 0.0f, false, "Many"},
      {2, 9.0f, false, "Exact"}, {0, 0.6f, false, "Fast"},  {0, 0.5f, false, "Idle"},  // greater is strict
      {0, -1.0f, false, "Slow"}, {0, 0.0f, true, "Idle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // The target states have no way back, so each case has to be returned to "Idle" by hand. The
    // three parameters are then set afresh, which leaves nothing over from the case before.
    animator().play("Idle");
    animator().set_int("count", c.count);
    animator().set_float("speed", c.speed);
    animator().set_bool("angry", c.angry);
    // One step is enough, because these transitions have no duration and arrive at once.
    f.world().step();
    EXPECT_EQ(animator().current_state_name(0), c.state);
  }
}

struct LoadErrorCase {
  const char* name;
  // Pasted into scene_with as it stands: an object, or a quoted string for a controller named by
  // its file.
  std::string controller;
  std::string message;  // expected within the loader's message
};

TEST(AnimatorControllerLoad, BadControllersAreRefusedWithTheirPointer) {
  // These tests do not use the AnimatorMachine fixture, so they register the probe themselves.
  // Otherwise its class could be what the loader complains about, and not the controller.
  support::WorldFixture::register_class<EventProbe>("EventProbe");
  // The JSON pointer to the controller within scene_with's text. The expected messages extend it
  // down to the faulty value, for example to /layers/0/states/0/transitions/0/to.
  const std::string field = "/objects/0/components/0/fields/controller";
  // Each controller is meant to have one mistake, so that the message can be tied to it. The
  // spellings 'lenght' and 'rotateY' are such mistakes and must stay as they are. Several messages
  // are given up to the point that matters, as they are searched for within the whole error text.
  const LoadErrorCase cases[] = {
      {"transition to a missing state",
       R"({"format": 1, "layers": [{"name": "Base", "states": [{"name": "A", "transitions": [{"to": "Nowhere", "atEnd": true}]}]}]})",
       field + "/layers/0/states/0/transitions/0/to: no state 'Nowhere' in layer 'Base'"},
      {"missing default state", R"({"format": 1, "layers": [{"default": "B", "states": [{"name": "A"}]}]})",
       field + "/layers/0/default: no state 'B'"},
      {"undeclared parameter",
       R"({"format": 1, "layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "when": [{"parameter": "open", "is": true}]}]}]}]})",
       field + "/layers/0/states/0/transitions/0/when/0/parameter: the controller declares no parameter 'open'"},
      {"bool condition without is",
       R"({"format": 1, "parameters": {"open": false}, "layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "when": [{"parameter": "open"}]}]}]}]})",
       "a bool condition on 'open' needs \"is\""},
      {"trigger with a test",
       R"({"format": 1, "parameters": {"Die": "trigger"}, "layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "when": [{"parameter": "Die", "is": true}]}]}]}]})",
       "a trigger condition holds while 'Die' is set; it takes no test"},
      {"transition that would always fire",
       R"({"format": 1, "layers": [{"states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})",
       field + "/layers/0/states/0/transitions/0: a transition needs conditions"},
      {"zero length", R"({"format": 1, "layers": [{"states": [{"name": "A", "length": 0}]}]})",
       field + "/layers/0/states/0/length: a state's length is a positive number of seconds"},
      {"event past the end",
       R"({"format": 1, "layers": [{"states": [{"name": "A", "events": [{"time": 1.5, "call": "x"}]}]}]})",
       field + "/layers/0/states/0/events/0/time: an event's time is normalised, 0..1"},
      {"duplicate state", R"({"format": 1, "layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})",
       field + "/layers/0/states/1/name: duplicate state name 'A'"},
      {"unknown key", R"({"format": 1, "layers": [{"states": [{"name": "A", "lenght": 2}]}]})",
       field + "/layers/0/states/0/lenght: unknown key 'lenght' in a state"},
      {"no layers", R"({"format": 1, "layers": []})", field + "/layers: an animator controller needs an array"},
      {"wrong format", R"({"format": 2, "layers": []})", field + "/format:"},
      {"pose curve of one number in a list",
       R"({"format": 1, "layers": [{"states": [{"name": "A", "pose": {"rotate_y": [90]}}]}]})",
       field + "/layers/0/states/0/pose/rotate_y: a curve is one value or [from, to] of degrees"},
      {"pose curve end that is no number",
       R"({"format": 1, "layers": [{"states": [{"name": "A", "pose": {"rotate_y": [0, "open"]}}]}]})",
       field + "/layers/0/states/0/pose/rotate_y/1:"},
      {"move that is no [x, y, z]",
       R"({"format": 1, "layers": [{"states": [{"name": "A", "pose": {"move": [[0, 0], [0, 1, 0]]}}]}]})",
       field + "/layers/0/states/0/pose/move/0: expected [x, y, z]"},
      {"pose that moves nothing",
       R"({"format": 1, "layers": [{"states": [{"name": "A", "pose": {"pivot": [0, 0, 1]}}]}]})",
       field + "/layers/0/states/0/pose: a pose needs rotate_x, rotate_y, rotate_z or move"},
      {"pose with a misspelt axis",
       R"({"format": 1, "layers": [{"states": [{"name": "A", "pose": {"rotateY": 90}}]}]})",
       field + "/layers/0/states/0/pose/rotateY: unknown key 'rotateY' in a pose"},
      {"unknown ease",
       R"({"format": 1, "layers": [{"states": [{"name": "A", "pose": {"rotate_y": 9, "ease": "bouncy"}}]}]})",
       field + "/layers/0/states/0/pose/ease: an ease is"},
      {"pose path from the root",
       R"({"format": 1, "layers": [{"states": [{"name": "A", "pose": {"path": "/Lid", "rotate_x": 9}}]}]})",
       field + "/layers/0/states/0/pose/path: a pose's path is child names joined by '/'"},
      {"two poses for one object",
       R"({"format": 1, "layers": [{"states": [{"name": "A", "pose": [{"path": "Lid", "rotate_x": 9}, {"path": "Lid", "move": [0, 1, 0]}]}]}]})",
       field + "/layers/0/states/0/pose/1/path: state 'A' already has a pose for 'Lid'"},
      {"empty list of poses", R"({"format": 1, "layers": [{"states": [{"name": "A", "pose": []}]}]})",
       field + "/layers/0/states/0/pose: a list of poses needs at least one pose"},
      {"missing asset", R"("Missing")", "animators/Missing.json: no such animator controller file"},
      {"asset name leaving the folder", R"("../scenes/GamePlay")", "refused controller name '../scenes/GamePlay'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::WorldFixture f;
    // The scene is parsed but never opened, which shows that a bad controller is refused at load
    // and not when its animator first runs. The content folder is passed in because a controller
    // given by name is looked up there.
    const auto result = runtime::parse_scene(scene_with(c.controller), "door.json", f.world().content_dir());
    // Stops the test at a controller that loads, as there is then no error text to compare.
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error_text().find(c.message), std::string::npos) << result.error_text();
  }
}

TEST(AnimatorControllerLoad, ErrorsInsideAnAssetNameItsFileLineAndPointer) {
  support::WorldFixture::register_class<EventProbe>("EventProbe");
  support::WorldFixture f;
  // The line breaks are part of the test: "transitions" stands on the fourth line of the asset,
  // and that is the line the message has to give.
  f.write_content("animators/Broken.json",
                  "{\"format\": 1,\n \"layers\": [{\"states\": [\n  {\"name\": \"A\",\n   \"transitions\": [{\"to\": "
                  "\"B\", \"atEnd\": true}]}]}]}\n");
  const auto result = runtime::parse_scene(scene_with(R"("Broken")"), "door.json", f.world().content_dir());
  ASSERT_FALSE(result.ok());
  const std::string file = (f.world().content_dir() / "animators" / "Broken.json").string();
  // The message carries two places, one after the other: the scene's line and pointer to the field
  // that names the asset, then the asset's own path, line and pointer to the mistake. The inner
  // pointer starts from the root of the asset file.
  EXPECT_NE(result.error_text().find("door.json:2: /objects/0/components/0/fields/controller: " + file +
                                     ":4: /layers/0/states/0/transitions/0/to: no state 'B'"),
            std::string::npos)
      << result.error_text();
}

TEST(AnimatorControllerLoad, AssetFilesAreCheckedLikeSceneFiles) {
  support::WorldFixture::register_class<EventProbe>("EventProbe");
  // Faults of the JSON text itself: a key given twice, a file that breaks off on its second line
  // inside "layers", and 200 nested arrays where 128 levels are the limit. The first two must also
  // give the line within the asset.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"format": 1, "format": 1, "layers": [{"states": [{"name": "A"}]}]})",
       "Bad.json:1: /format: duplicate key 'format'"},
      {"{\"format\": 1,\n \"layers\": [", "Bad.json:2: /layers: not valid JSON"},
      {std::string(200, '[') + std::string(200, ']'), "nested deeper than 128 levels"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(message);
    support::WorldFixture f;
    f.write_content("animators/Bad.json", text);
    // The scene around the asset is sound, so an error here can only come from reading Bad.json.
    const auto result = runtime::parse_scene(scene_with(R"("Bad")"), "door.json", f.world().content_dir());
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error_text().find(message), std::string::npos) << result.error_text();
  }
}

}  // namespace
