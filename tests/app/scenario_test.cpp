/*
 * Runs small JSON scenarios against two tiny scenes and checks the outcome counts, the text
 * printed to the output and error streams, and the exit code. The scenes hold probe components
 * whose fields record what reaches them and whose operations cause the effects a scenario can
 * check. The fixture registers the component classes once, writes the scene files into a scratch
 * folder for each test, and runs a scenario text through a new runner, keeping both streams for
 * the assertions. Many tests walk a table of cases: expectations that hold or fail, steps that act
 * on the world, and files that must be refused before anything runs.
 */
#include "app/scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/scenario_parser.h"
#include "platform/animator.h"
#include "platform/builtin_components.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/widgets.h"
#include "runtime/services_impl.h"
#include "support/scratch_dir.h"
#include "support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using app::ScenarioOutcome;
using Status = ScenarioOutcome::Status;

// A component that records what the scenario steps do to it, and offers one
// operation per effect a scenario can check.
class Probe : public platform::Component {
 public:
  // Raised by `bump` and `add`. Logic's copy is also the target of the button's and both sliders'
  // events, so it shows whether a click or a drag got through, and how many times.
  int count = 0;
  // 1.5 has an exact float value, so the tolerance cases measure only the difference they name,
  // and `scale` by 2 gives exactly 3.
  float speed = 1.5f;
  std::string label = "idle";
  bool armed = false;
  // Set by the scene for Logic's probe and left none for the button's. `on_frame` switches this
  // object on, and `aim` replaces it, also with none.
  platform::Ref<platform::GameObject> target;
  platform::Ref<platform::GameObject> spare;  // left unset by the scenes
  // Holds two entries in Logic's probe, Hud/Title and Hud/Ok. Scenarios pick one by index, and an
  // entry whose object is destroyed reads as none while the other keeps its index.
  std::vector<platform::Ref<platform::GameObject>> targets;
  // Refers to a component rather than an object, so a scenario that names an object through this
  // field has to go from the Text to the object that carries it.
  platform::Ref<platform::Text> caption;
  float reveal_after = -1.0f;  // switches `target` on after this much scaled time
  // Sum of scaled frame times, so it falls behind real time when the time scale is below 1 and
  // stands still at 0.
  float elapsed = 0.0f;
  // Counts frames whatever the time scale is, which lets a scenario tell how many frames a step
  // took.
  int frames = 0;
  // Stays -1 when the preference was not there at creation, so a stored level of 0 or more can be
  // told from a missing one.
  int created_level = -1;
  int draw = -1;
  std::string greeting;
  float horizontal = 0.0f;
  bool jump = false;
  int touches = 0;
  platform::Vec2 mouse{0, 0};
  int downs = 0;
  int ups = 0;
  int pointer_id = 0;
  platform::Vec2 pointer_position{0, 0};
  bool rewarded = false;
  // Empty until the video callback runs. Since `rewarded` starts out false, this is the field that
  // shows an uncompleted video did report back.
  std::string advertiser;
  bool video_available = false;

  // Reads the services at the moment of creation, not later, so the values kept here show what was
  // already in place when the scene opened: the preferences, the seed and the settings.
  void on_create() override {
    created_level = platform::preferences().get_int("CurrentLevel", -1);
    // The range must stay the same as in the seed test, which draws from its own generator with
    // the same bounds and compares the two numbers. It also relies on Logic's probe making the
    // first draw of the run.
    draw = platform::random().range(0, 1000000);
    // Falls back to "none" when the setting is absent, so a test that sets "hi" can tell its value
    // from the default.
    greeting = platform::settings().get("greeting", "none");
  }
  // Copies the input state into fields on each frame. Input set by a step is therefore visible to
  // a field expectation only after a frame has run.
  void on_frame() override {
    ++frames;
    // With frames of 0.02 s and a time scale of 0.5, five frames add 0.05 here, while `frames`
    // goes up by 5.
    elapsed += platform::clock().delta_time();
    horizontal = platform::input().axis("Horizontal");
    jump = platform::input().button("Jump");
    touches = static_cast<int>(platform::input().touches().size());
    mouse = platform::input().mouse_position();
    // A negative `reveal_after` turns this off, as in the button's probe, which keeps the default.
    // The test of `target` matters once the panel is destroyed: the time still passes 0.49, and
    // without the test the use of an empty reference would spoil the scenario that expects no
    // MissingReference in the log.
    if (reveal_after >= 0 && elapsed >= reveal_after && target) target->set_active(true);
  }
  // Keeps the id and position of the latest press. The release handler leaves them alone, so they
  // can still be checked after the pointer is up.
  void on_pointer_down(const platform::PointerEvent& e) override {
    ++downs;
    pointer_id = e.pointer_id;
    pointer_position = e.position;
  }
  void on_pointer_up(const platform::PointerEvent&) override { ++ups; }

  void bump() { ++count; }
  void add(int n) { count += n; }
  void rename(std::string s) { label = std::move(s); }
  // Drops the last byte, as a text cut inside a character would.
  void chop() {
    // Calling pop_back on an empty string is undefined behaviour, hence the test. For a label
    // ending in é, stored as the bytes C3 A9, this leaves a lone C3, which is not valid UTF-8; the
    // failure line is then expected to show the replacement character EF BF BD in its place.
    if (!label.empty()) label.pop_back();
  }
  void scale(float f) { speed *= f; }
  void arm(bool a) { armed = a; }
  // Takes a plain pointer and stores it as a reference. A null argument clears `target`, which
  // then reads as null in an expectation.
  void aim(platform::GameObject* o) { target = o; }
  // The scenarios expect this exception to end up as a log line naming the class, the operation
  // and the object, with the run going on. The call step itself does not count as failed.
  void fail() { throw platform::MissingReference("nothing there"); }
  // The scenarios that use this run a frame or an `until` before they look at the new scene,
  // unlike the `load_scene` step, after which the scene is checked straight away.
  void go(std::string scene) { platform::scenes().load(scene); }
  void interstitial() { platform::ads().show_interstitial(); }
  void open_page() { platform::device().open_address("https://example.test/page"); }
  void say(std::string line) { platform::log(line); }
  void set_volume(float v) { platform::mixer().set_master_volume(v); }
  // Acts on the Animator of the probe's own object. Of the objects in the Room only Logic has one,
  // with a trigger named "Die", so the operation is meant for Logic's probe.
  void fire() { game_object().need_component<platform::Animator>().set_trigger("Die"); }
  void check_video() { video_available = platform::ads().is_rewarded_video_available(); }
  void watch_video() {
    // The callback may run frames later, when the probe might have been destroyed. It captures a
    // reference that can be asked whether the probe is still there, where a captured `this` could
    // dangle.
    platform::Ref<Probe> self(this);
    platform::ads().show_rewarded_video([self](bool completed, const std::string& who) {
      // Gives null once the probe is gone, and the result of the video is then dropped.
      if (Probe* p = self.get()) {
        p->rewarded = completed;
        p->advertiser = who;
      }
    });
  }

  // Ties the JSON names to the members. Scene files, field expectations, object references and
  // call steps find members by these strings, so renaming one here means changing the scenes and
  // tables below as well.
  static void describe(platform::ClassBuilder<Probe>& c) {
    // The member's type decides what the file may say about a field: `count` as an int cannot be
    // used as an object reference, and `targets` as an array needs an index.
    c.field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("label", &Probe::label)
        .field("armed", &Probe::armed)
        .field("target", &Probe::target)
        .field("spare", &Probe::spare)
        .field("targets", &Probe::targets)
        .field("caption", &Probe::caption)
        .field("reveal_after", &Probe::reveal_after)
        .field("elapsed", &Probe::elapsed)
        .field("frames", &Probe::frames)
        .field("created_level", &Probe::created_level)
        .field("draw", &Probe::draw)
        .field("greeting", &Probe::greeting)
        .field("horizontal", &Probe::horizontal)
        .field("jump", &Probe::jump)
        .field("touches", &Probe::touches)
        .field("mouse", &Probe::mouse)
        .field("downs", &Probe::downs)
        .field("ups", &Probe::ups)
        .field("pointer_id", &Probe::pointer_id)
        .field("pointer_position", &Probe::pointer_position)
        .field("rewarded", &Probe::rewarded)
        .field("advertiser", &Probe::advertiser)
        .field("video_available", &Probe::video_available);
    // The parameter of each function sets the argument a call step must give. `bump` refuses one,
    // `add` demands an int, and `aim` takes an object path, an object reference or null. Names are
    // case-sensitive: "Bump" is refused with a hint at "bump".
    c.operation("bump", &Probe::bump)
        .operation("add", &Probe::add)
        .operation("rename", &Probe::rename)
        .operation("chop", &Probe::chop)
        .operation("scale", &Probe::scale)
        .operation("arm", &Probe::arm)
        .operation("aim", &Probe::aim)
        .operation("fail", &Probe::fail)
        .operation("go", &Probe::go)
        .operation("interstitial", &Probe::interstitial)
        .operation("open_page", &Probe::open_page)
        .operation("say", &Probe::say)
        .operation("set_volume", &Probe::set_volume)
        .operation("fire", &Probe::fire)
        .operation("check_video", &Probe::check_video)
        .operation("watch_video", &Probe::watch_video);
  }
};

// Registered but never placed in a scene.
class Idle : public platform::Component {
 public:
  // Gives scenarios a valid reference field on a class with no live component. Such a reference
  // passes the checks made on reading the file and fails only when it is resolved, with "no live
  // TestIdle component", whereas an unregistered class makes the whole file bad.
  platform::Ref<platform::GameObject> thing;
  static void describe(platform::ClassBuilder<Idle>& c) { c.field("thing", &Idle::thing); }
};

// Logic comes first, so that its probe is "the first live TestProbe".
constexpr const char* room_scene = R"({"format": 1, "objects": [
  {"name": "Logic", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [
    {"class": "TestProbe", "fields": {"target": "Hud/Panel", "targets": ["Hud/Title", "Hud/Ok"],
                                      "caption": "Hud/Title", "reveal_after": 0.49}},
    {"class": "Animator", "fields": {"parameters": {"open": false, "speed": 0.5, "steps": 2, "Die": "trigger"}}}]},
  {"name": "Hud", "children": [
    {"name": "Title", "components": [{"class": "Text", "fields": {"text": "Hello world"}}]},
    {"name": "Ok", "components": [
      {"class": "Button", "fields": {"onClick": [{"target": "Logic", "component": "TestProbe", "operation": "bump"}]}},
      {"class": "TestProbe", "fields": {"label": "button"}}]},
    {"name": "Panel", "active": false, "children": [{"name": "Inner"}]},
    {"name": "Volume", "components": [{"class": "Slider", "fields": {"minValue": 0, "maxValue": 2,
      "onValueChanged": [{"target": "Logic", "component": "TestProbe", "operation": "bump"}]}}]}],
   "components": [{"class": "Camera", "enabled": false}]},
  {"name": "Speaker", "position": [1, 2, 7], "components": [
    {"class": "AudioSource", "fields": {"clip": {"name": "creak", "length": 0.5}}}]},
  {"name": "Drawer", "active": false, "children": [
    {"name": "Knob", "components": [{"class": "Slider", "fields": {
      "onValueChanged": [{"target": "Logic", "component": "TestProbe", "operation": "bump"}]}}]}]},
  {"name": "Lamp", "position": [5, 2.1, 3]}
]})";

// Has no probe, so once this scene replaces the Room, scenarios can check only the scene name and
// the Door, not probe fields.
constexpr const char* hall_scene = R"({"format": 1, "objects": [{"name": "Door"}]})";

// GoogleTest builds a new fixture object for each test, so the scratch folder and captured output
// are not shared between tests. Within one test the folder stays, which is how a preference store
// can outlive a run, while the output is replaced by each call to `run`.
class ScenarioTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The classes must be registered before any
  // scenario is read, because the class, field and operation names in a file are checked against
  // the registry at that point.
  static void SetUpTestSuite() {
    platform::register_builtin_components();
    // The name given here is the one the JSON uses, not the C++ class name. The misspelt class
    // case also expects the error to name this source file as the place of registration.
    support::WorldFixture::register_class<Probe>("TestProbe");
    support::WorldFixture::register_class<Idle>("TestIdle");
  }

  void SetUp() override {
    // The runner looks for scenes in the "scenes" folder under the content folder, by scene name
    // plus ".json". An ofstream does not create folders, so this has to come before the writes.
    fs::create_directories(dir_ / "scenes");
    // Some numbers in this scene are tied to the tables below. At 0.02 s a frame, `reveal_after`
    // 0.49 is passed on frame 25, since 24 frames give 0.48 and 25 give 0.5. Logic at [1, 2, 3]
    // and the speaker at [1, 2, 7] are 4 apart. Moving an object or changing a value changes the
    // failure texts expected there.
    write(dir_ / "scenes" / "Room.json", room_scene);
    write(dir_ / "scenes" / "Hall.json", hall_scene);
  }

  // The stream is closed when the function returns, so the file is complete for whoever reads it
  // next. An existing file is replaced.
  static void write(const fs::path& path, std::string_view text) {
    // Binary mode keeps the bytes as given, which matters where a test depends on an exact size or
    // on line numbers.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }

  // Sets nothing but the content folder. Seed, frame time and store path keep their defaults, so
  // the scenario file decides the first two and the preferences stay in memory.
  app::ScenarioSettings settings() const {
    app::ScenarioSettings s;
    s.content_dir = dir_;
    return s;
  }

  // Uses a new runner and new streams for each call, then keeps the text in `out_` and `err_` for
  // the caller. A test that runs twice has to check the first output before the second call
  // replaces it. The fixed name "t.json" is what messages start with in place of a real path.
  ScenarioOutcome run(const std::string& text, const app::ScenarioSettings& with) {
    std::ostringstream out;
    std::ostringstream err;
    app::ScenarioRunner runner(with, out, err);
    const ScenarioOutcome outcome = runner.run_text(text, "t.json");
    out_ = out.str();
    err_ = err.str();
    return outcome;
  }
  ScenarioOutcome run(const std::string& text) { return run(text, settings()); }

  /// A scenario in the Room with these steps (the inside of the array).
  static std::string room(const std::string& steps, const std::string& header = "") {
    // The header goes in front of the "steps" key as it stands, so a header that is not empty must
    // end with a comma. For example, the header `"seed": 7, ` gives `{"scene": "Room", "seed": 7,
    // "steps": [...]}`.
    return R"({"scene": "Room", )" + header + R"("steps": [)" + steps + "]}";
  }

  support::ScratchDir scratch_{"scenario"};
  // Initialised from `scratch_`, so it must be declared after it: members are initialised in the
  // order of their declaration.
  const fs::path dir_ = scratch_.path();
  std::string out_;
  std::string err_;
};

// Expectations ------------------------------------------------------------------

struct ExpectCase {
  const char* name;
  // Put directly in front of the expectation inside the array, so a text that is not empty must
  // end with a comma.
  const char* steps;    // run before the expectation
  const char* expect;   // the expectation object
  // Only a part of the output, so a row can give just the piece that matters, such as the default
  // tolerance in "(within 1 degrees)".
  const char* failure;  // nullptr: it holds; else part of the failure line
};

// Several rows sit on either side of a limit. The speed is 1.5: expecting 1.50005 is off by
// 0.00005 and holds, while 1.5003 is off by 0.0003 and fails, the limit being 0.0001. In the same
// way 1.6 with a tolerance of 0.2 holds and 2 with a tolerance of 0.1 does not. Keep such pairs
// together, as one row alone would not show where the limit lies.
const ExpectCase expect_cases[] = {
    {"scene holds", "", R"({"scene": "Room"})", nullptr},
    {"scene differs", "", R"({"scene": "Hall"})", R"(expected "Hall", got "Room")"},
    {"scene after a load", R"({"call": {"component": "TestProbe", "operation": "go", "arg": "Hall"}}, {"frames": 1},)",
     R"({"scene": "Hall"})", nullptr},
    {"active", "", R"({"active": "Hud/Title", "is": true})", nullptr},
    {"active looks at the ancestors", "", R"({"active": "Hud/Panel/Inner", "is": true})", "expected true, got false"},
    {"active self looks at the own flag", "", R"({"active": "Hud/Panel/Inner", "is": true, "self": true})", nullptr},
    {"field int", "", R"({"field": {"component": "TestProbe", "name": "count"}, "is": 0})", nullptr},
    {"field string", "", R"({"field": {"component": "TestProbe", "name": "label"}, "is": "busy"})",
     R"(expected "busy", got "idle")"},
    {"field string cut inside a character",
     R"({"call": {"component": "TestProbe", "operation": "rename", "arg": "caf\u00e9"}},
        {"call": {"component": "TestProbe", "operation": "chop"}},)",
     R"({"field": {"component": "TestProbe", "name": "label"}, "is": "cafe"})",
     "expected \"cafe\", got \"caf\xEF\xBF\xBD\""},
    {"field float within 1e-4", "", R"({"field": {"component": "TestProbe", "name": "speed"}, "is": 1.50005})",
     nullptr},
    {"field float beyond 1e-4", "", R"({"field": {"component": "TestProbe", "name": "speed"}, "is": 1.5003})",
     "expected 1.5003, got 1.5"},
    {"field near", "", R"({"field": {"component": "TestProbe", "name": "speed"}, "near": 1.6, "tolerance": 0.2})",
     nullptr},
    {"field near beyond tolerance", "",
     R"({"field": {"component": "TestProbe", "name": "speed"}, "near": 2, "tolerance": 0.1})",
     "expected 2 (within 0.1), got 1.5"},
    {"field bool is not a number", "", R"({"field": {"component": "TestProbe", "name": "armed"}, "is": 0})",
     "expected 0, got false"},
    {"field on a given object", "",
     R"({"field": {"object": "Hud/Ok", "component": "TestProbe", "name": "label"}, "is": "button"})", nullptr},
    {"field reference reads as a path", "",
     R"({"field": {"component": "TestProbe", "name": "target"}, "is": "Hud/Panel"})", nullptr},
    {"field vector", "", R"({"field": {"component": "TestProbe", "name": "mouse"}, "is": [0, 1]})",
     "expected [0, 1], got [0, 0]"},
    {"field of a class not in the scene", "", R"({"field": {"component": "TestIdle", "name": "thing"}, "is": null})",
     "no live TestIdle component"},
    {"field on an object without the class", "",
     R"({"field": {"object": "Hud/Title", "component": "TestProbe", "name": "count"}, "is": 0})",
     "'Hud/Title' has no TestProbe component"},
    {"animator bool", "", R"({"animator": {"object": "Logic", "parameter": "open"}, "is": false})", nullptr},
    {"animator int", "", R"({"animator": {"object": "Logic", "parameter": "steps"}, "is": 3})", "expected 3, got 2"},
    {"animator float", "", R"({"animator": {"parameter": "speed"}, "is": 0.75})", "expected 0.75, got 0.5"},
    {"animator trigger", R"({"call": {"component": "TestProbe", "operation": "fire"}},)",
     R"({"animator": {"object": "Logic", "parameter": "Die"}, "is": true})", nullptr},
    {"animator lacks the parameter", "", R"({"animator": {"object": "Logic", "parameter": "nope"}, "is": true})",
     "the Animator on 'Logic' has no parameter 'nope'"},
    {"animator on an object without one", "", R"({"animator": {"object": "Hud", "parameter": "open"}, "is": true})",
     "'Hud' has no Animator"},
    {"text is", "", R"({"text": "Hud/Title", "is": "Hello world"})", nullptr},
    {"text contains", "", R"({"text": "Hud/Title", "contains": "world"})", nullptr},
    {"text contains fails", "", R"({"text": "Hud/Title", "contains": "moon"})",
     R"(expected a text containing "moon", got "Hello world")"},
    {"text on an object without Text", "", R"({"text": "Logic", "is": ""})", "'Logic' has no Text"},
    {"preference int", "", R"({"preference": {"key": "Coins", "type": "int"}, "is": 5})", nullptr},
    {"preference float, type from the value", "", R"({"preference": {"key": "Volume"}, "is": 0.25})", nullptr},
    {"preference string", "", R"({"preference": {"key": "Name", "type": "string"}, "is": "Bob"})",
     R"(expected "Bob", got "Ann")"},
    {"absent int reads 0", "", R"({"preference": {"key": "Missing", "type": "int"}, "is": 0})", nullptr},
    {"absent key is null", "", R"({"preference": {"key": "Missing"}, "is": null})", nullptr},
    {"present key is not null", "", R"({"preference": {"key": "Coins", "type": "int"}, "is": null})",
     "expected null, got 5"},
    {"ads count",
     R"({"call": {"component": "TestProbe", "operation": "interstitial"}},
        {"call": {"component": "TestProbe", "operation": "interstitial"}},)",
     R"({"ads": {"kind": "interstitial", "count": 2}})", nullptr},
    {"ads count since a mark",
     R"({"call": {"component": "TestProbe", "operation": "interstitial"}}, {"mark": "m"},
        {"call": {"component": "TestProbe", "operation": "interstitial"}},)",
     R"({"ads": {"kind": "interstitial", "count": 2, "since_step_mark": "m"}})", "expected 2, got 1"},
    {"log contains", R"({"call": {"component": "TestProbe", "operation": "say", "arg": "hello there"}},)",
     R"({"log": {"contains": "hello"}})", nullptr},
    {"log contains fails", "", R"({"log": {"contains": "zebra"}})",
     R"(expected a log line containing "zebra", got 0 lines)"},
    {"log not_contains catches a missing reference", R"({"call": {"component": "TestProbe", "operation": "fail"}},)",
     R"({"log": {"not_contains": "MissingReference"}})",
     R"(expected no log line containing "MissingReference", got "MissingReference: TestProbe.fail on 'Logic': nothing there")"},
    {"log not_contains since a mark",
     R"({"call": {"component": "TestProbe", "operation": "fail"}}, {"mark": "after"},)",
     R"({"log": {"not_contains": "MissingReference", "since_step_mark": "after"}})", nullptr},
    {"opened address", R"({"call": {"component": "TestProbe", "operation": "open_page"}},)",
     R"({"opened_address": {"contains": "example.test"}})", nullptr},
    {"opened address differs", R"({"call": {"component": "TestProbe", "operation": "open_page"}},)",
     R"({"opened_address": {"contains": "other.test"}})", R"(got ["https://example.test/page"])"},
    {"no address opened", "", R"({"opened_address": {"contains": "x"}})", "got no address opened"},
    {"time scale", R"({"time_scale": 0.5},)", R"({"time_scale": 0.5})", nullptr},
    {"time scale differs", "", R"({"time_scale": 0.5})", "expected 0.5, got 1"},
    {"master volume", R"({"call": {"component": "TestProbe", "operation": "set_volume", "arg": 0.3}},)",
     R"({"master_volume": 0.3})", nullptr},
    {"master volume differs", "", R"({"master_volume": 0})", "expected 0, got 1"},
    {"position", "", R"({"position": "Logic", "is": [1, 2, 3]})", nullptr},
    {"position differs", "", R"({"position": "Logic", "is": [1, 2, 4]})", "expected [1, 2, 4], got [1, 2, 3]"},
    {"position within a tolerance", "", R"({"position": "Logic", "is": [1, 2, 4], "tolerance": 1.5})", nullptr},
    {"exists", "", R"({"exists": "Hud/Panel/Inner", "is": true})", nullptr},
    {"does not exist", "", R"({"exists": "Hud/Nope", "is": false})", nullptr},
    {"exists fails", "", R"({"exists": "Hud/Nope", "is": true})", "expected true, got false"},
    {"rotation as Euler angles", "", R"({"rotation": "Logic", "euler": [0, 90, 0]})", nullptr},
    {"rotation given by other angles for the same turn", "", R"({"rotation": "Logic", "euler": [0, 450, 0]})", nullptr},
    {"rotation differs", "", R"({"rotation": "Logic", "euler": [0, 80, 0]})",
     "expected euler [0, 80, 0] (within 0.01 degrees), got euler [0, 90, 0], 10 degrees off"},
    {"rotation within a tolerance", "", R"({"rotation": "Logic", "euler": [0, 85, 0], "tolerance": 6})", nullptr},
    {"forward vector, of any length", "", R"({"rotation": "Logic", "forward": [2, 0, 0]})", nullptr},
    {"forward vector differs", "", R"({"rotation": "Logic", "forward": [0, 0, 1]})",
     "got forward [1, 0, 0], 90 degrees off"},
    {"enabled", "", R"({"enabled": {"object": "Hud", "component": "Camera"}, "is": false})", nullptr},
    {"enabled differs", "", R"({"enabled": {"component": "Camera"}, "is": true})", "expected true, got false"},
    {"enabled of a class not in the scene", "", R"({"enabled": {"component": "TestIdle"}, "is": true})",
     "no live TestIdle component"},
    {"audio clip", "", R"({"audio": "Speaker", "clip": "creak"})", nullptr},
    {"audio clip differs", "", R"({"audio": "Speaker", "clip": null})", R"(expected "", got "creak")"},
    {"audio not playing", "", R"({"audio": "Speaker", "playing": false})", nullptr},
    {"audio playing", R"({"call": {"component": "AudioSource", "operation": "Play"}},)",
     R"({"audio": "Speaker", "playing": true})", nullptr},
    {"audio stops after its clip", R"({"call": {"component": "AudioSource", "operation": "Play"}}, {"seconds": 0.6},)",
     R"({"audio": "Speaker", "playing": true})", "expected true, got false"},
    {"audio play count",
     R"({"call": {"component": "AudioSource", "operation": "Play"}},
        {"call": {"component": "AudioSource", "operation": "Play"}},)",
     R"({"audio": "Speaker", "play_count": 2})", nullptr},
    {"audio on an object without a source", "", R"({"audio": "Logic", "playing": false})",
     "'Logic' has no AudioSource"},
    {"distance", "", R"({"distance": ["Logic", "Speaker"], "is": 4})", nullptr},
    {"distance differs", "", R"({"distance": ["Logic", "Speaker"], "is": 3})", "expected 3, got 4"},
    {"distance at most", "", R"({"distance": ["Logic", {"component": "TestProbe", "field": "target"}], "at_most": 4})",
     nullptr},
    {"distance at least", "", R"({"distance": ["Logic", "Speaker"], "at_least": 5})", "expected at least 5, got 4"},
    {"distance to an object not there", "", R"({"distance": ["Logic", "Nope"], "is": 1})", "no object at path 'Nope'"},
    // Logic is turned to face +x; the lamp stands 4 ahead and 0.1 up, 1.43 degrees off its forward.
    {"faces", "", R"({"faces": {"object": "Logic", "toward": "Lamp"}, "tolerance_degrees": 1.5})", nullptr},
    {"faces, beyond the tolerance", "", R"({"faces": {"object": "Logic", "toward": "Lamp"}, "tolerance_degrees": 1.4})",
     "expected facing 'Lamp' (within 1.4 degrees), got forward [1, 0, 0], 1.43209 degrees off"},
    {"faces by default within 1 degree", "", R"({"faces": {"object": "Logic", "toward": "Lamp"}})",
     "(within 1 degrees)"},
    {"faces, to the side", "", R"({"faces": {"object": "Logic", "toward": "Speaker"}, "tolerance_degrees": 10})",
     "got forward [1, 0, 0], 90 degrees off"},
    {"faces, away", "", R"({"faces": {"object": "Speaker", "toward": "Logic"}, "tolerance_degrees": 10})",
     "got forward [0, 0, 1], 180 degrees off"},
    {"faces what stands in the same place", "",
     R"({"faces": {"object": "Hud", "toward": {"component": "TestProbe", "field": "target"}}})",
     "'Hud/Panel' stands where 'Hud' does: no way to face it"},
    {"faces an object not there", "", R"({"faces": {"object": "Logic", "toward": "Nope"}})",
     "no object at path 'Nope'"},
};

TEST_F(ScenarioTest, EachExpectationHoldsOrFailsWithWhatItSaw) {
  for (const auto& c : expect_cases) {
    // The loop runs the same assertions for every row, so a failure's line number alone would not
    // say which row it came from. The trace adds the row's name.
    SCOPED_TRACE(c.name);
    // The preferences give one key of each type, so the preference rows can read an int, a float
    // and a string. "Missing" is left out on purpose: read as an int it gives 0, and compared with
    // null it counts as absent.
    const std::string text = room(std::string(c.steps) + R"({"expect": )" + c.expect + "}",
                                  R"("preferences": {"Coins": 5, "Volume": 0.25, "Name": "Ann"}, )");
    const ScenarioOutcome outcome = run(text);
    // Problems with the file itself go to the error stream. Checking it first keeps a typing error
    // in the table from looking like an expectation that failed.
    EXPECT_EQ(err_, "");
    if (c.failure == nullptr) {
      EXPECT_EQ(outcome.status, Status::passed) << out_;
      // Expectations are what is counted. The call, frame and mark steps that prepare a row add
      // nothing to this number, so it is 1 however many steps come before.
      EXPECT_EQ(outcome.passed, 1);
      EXPECT_EQ(outcome.failed, 0);
    } else {
      EXPECT_EQ(outcome.status, Status::failed) << out_;
      EXPECT_EQ(outcome.passed, 0);
      EXPECT_EQ(outcome.failed, 1);
      // Angles can be traced from the scene. Logic is turned to face +x, and the lamp lies 4 along
      // x and 0.1 up, so it is atan(0.1 / 4), about 1.432 degrees, off: within 1.5 but beyond 1.4.
      // The speaker faces +z while Logic lies towards -z, hence 180 degrees.
      EXPECT_NE(out_.find(c.failure), std::string::npos) << out_;
    }
  }
}

TEST_F(ScenarioTest, FailureLinesNameTheStepAndEndWithASummary) {
  // The middle expectation holds and the ones around it fail, which shows that a failed
  // expectation does not stop the steps after it.
  const ScenarioOutcome outcome = run(room(R"(
    {"expect": {"text": "Hud/Title", "is": "Bye"}},
    {"expect": {"scene": "Room"}},
    {"expect": {"field": {"component": "TestProbe", "name": "count"}, "is": 4}})"));
  EXPECT_EQ(outcome.status, Status::failed);
  // Compares the whole output, so it also shows that the passing step 1 prints nothing. Steps are
  // counted from 0.
  EXPECT_EQ(out_,
            "t.json: step 0 (expect text Hud/Title): expected \"Bye\", got \"Hello world\"\n"
            "t.json: step 2 (expect field TestProbe.count): expected 4, got 0\n"
            "t.json: 1 passed, 2 failed\n");
}

// Steps ---------------------------------------------------------------------------

struct StepCase {
  const char* name;
  // Goes into the steps array unchanged, so there is no trailing comma here, unlike in ExpectCase.
  const char* steps;  // including the expectations that show the step's effect
};

// The frame counts rest on the default frame time of 0.02 s. `seconds` of 0.1 takes 5 frames even
// at half time scale, because it counts unscaled time. The `until` on the panel ends on frame 25,
// when 0.49 is passed, long before its 2 s are up. An `until` that holds at once takes 0 frames,
// which is why a limit of 0 seconds is enough there.
const StepCase step_cases[] = {
    {"frames", R"({"frames": 3}, {"expect": {"field": {"component": "TestProbe", "name": "frames"}, "is": 3}})"},
    {"seconds count unscaled frames",
     R"({"time_scale": 0.5}, {"seconds": 0.1},
        {"expect": {"field": {"component": "TestProbe", "name": "frames"}, "is": 5}},
        {"expect": {"field": {"component": "TestProbe", "name": "elapsed"}, "near": 0.05, "tolerance": 1e-5}})"},
    {"time scale 0 freezes scaled time",
     R"({"time_scale": 0}, {"frames": 10},
        {"expect": {"field": {"component": "TestProbe", "name": "elapsed"}, "is": 0}})"},
    {"until stops as soon as it holds",
     R"({"until": {"active": "Hud/Panel", "is": true}, "within_seconds": 2},
        {"expect": {"field": {"component": "TestProbe", "name": "frames"}, "is": 25}})"},
    {"until that already holds takes no frame",
     R"({"until": {"scene": "Room"}, "within_seconds": 0},
        {"expect": {"field": {"component": "TestProbe", "name": "frames"}, "is": 0}})"},
    {"until waits for an object to appear",
     R"({"call": {"component": "TestProbe", "operation": "go", "arg": "Hall"}},
        {"until": {"exists": "Door", "is": true}, "within_seconds": 1}, {"expect": {"scene": "Hall"}})"},
    {"call without an argument", R"({"call": {"component": "TestProbe", "operation": "bump"}},
        {"expect": {"field": {"component": "TestProbe", "name": "count"}, "is": 1}})"},
    {"call with an int", R"({"call": {"component": "TestProbe", "operation": "add", "arg": 4}},
        {"expect": {"field": {"component": "TestProbe", "name": "count"}, "is": 4}})"},
    {"call with a float", R"({"call": {"component": "TestProbe", "operation": "scale", "arg": 2}},
        {"expect": {"field": {"component": "TestProbe", "name": "speed"}, "is": 3}})"},
    {"call with a string", R"({"call": {"component": "TestProbe", "operation": "rename", "arg": "busy"}},
        {"expect": {"field": {"component": "TestProbe", "name": "label"}, "is": "busy"}})"},
    {"call with a bool", R"({"call": {"component": "TestProbe", "operation": "arm", "arg": true}},
        {"expect": {"field": {"component": "TestProbe", "name": "armed"}, "is": true}})"},
    {"call with an object path", R"({"call": {"component": "TestProbe", "operation": "aim", "arg": "Hud/Title"}},
        {"expect": {"field": {"component": "TestProbe", "name": "target"}, "is": "Hud/Title"}})"},
    {"call with an object reference",
     R"({"call": {"component": "TestProbe", "operation": "aim", "arg": {"component": "TestProbe", "field": "targets", "index": 1}}},
        {"expect": {"field": {"component": "TestProbe", "name": "target"}, "is": "Hud/Ok"}})"},
    {"call with none", R"({"call": {"component": "TestProbe", "operation": "aim", "arg": null}},
        {"expect": {"field": {"component": "TestProbe", "name": "target"}, "is": null}})"},
    {"call on a given object", R"({"call": {"object": "Hud/Ok", "component": "TestProbe", "operation": "bump"}},
        {"expect": {"field": {"object": "Hud/Ok", "component": "TestProbe", "name": "count"}, "is": 1}},
        {"expect": {"field": {"component": "TestProbe", "name": "count"}, "is": 0}})"},
    {"a failing operation is logged, not fatal", R"({"call": {"component": "TestProbe", "operation": "fail"}},
        {"expect": {"log": {"contains": "MissingReference: TestProbe.fail"}}})"},
    {"click presses the button in one frame", R"({"click": "Hud/Ok"},
        {"expect": {"field": {"component": "TestProbe", "name": "count"}, "is": 1}},
        {"expect": {"field": {"component": "TestProbe", "name": "frames"}, "is": 1}},
        {"expect": {"field": {"object": "Hud/Ok", "component": "TestProbe", "name": "downs"}, "is": 1}},
        {"expect": {"field": {"object": "Hud/Ok", "component": "TestProbe", "name": "ups"}, "is": 1}})"},
    {"pointer down and up", R"({"pointer_down": "Hud/Ok", "pointer_id": 2, "position": [10, 20]},
        {"expect": {"field": {"object": "Hud/Ok", "component": "TestProbe", "name": "downs"}, "is": 1}},
        {"expect": {"field": {"object": "Hud/Ok", "component": "TestProbe", "name": "ups"}, "is": 0}},
        {"expect": {"field": {"object": "Hud/Ok", "component": "TestProbe", "name": "pointer_id"}, "is": 2}},
        {"expect": {"field": {"object": "Hud/Ok", "component": "TestProbe", "name": "pointer_position"}, "is": [10, 20]}},
        {"pointer_up": "Hud/Ok"},
        {"expect": {"field": {"object": "Hud/Ok", "component": "TestProbe", "name": "ups"}, "is": 1}},
        {"expect": {"field": {"component": "TestProbe", "name": "count"}, "is": 0}},
        {"expect": {"field": {"component": "TestProbe", "name": "frames"}, "is": 2}})"},
    {"touches, mouse, axes and buttons hold until changed",
     R"({"touches": [{"id": 0, "position": [1, 2]}, {"id": 1, "position": [3, 4]}]}, {"mouse": [5, 6]},
        {"axes": {"Horizontal": -0.5}}, {"button": {"Jump": true}}, {"frames": 2},
        {"expect": {"field": {"component": "TestProbe", "name": "touches"}, "is": 2}},
        {"expect": {"field": {"component": "TestProbe", "name": "mouse"}, "is": [5, 6]}},
        {"expect": {"field": {"component": "TestProbe", "name": "horizontal"}, "is": -0.5}},
        {"expect": {"field": {"component": "TestProbe", "name": "jump"}, "is": true}},
        {"touches": []}, {"button": {"Jump": false}}, {"frames": 1},
        {"expect": {"field": {"component": "TestProbe", "name": "touches"}, "is": 0}},
        {"expect": {"field": {"component": "TestProbe", "name": "jump"}, "is": false}})"},
    {"set_active",
     R"({"set_active": "Hud/Panel", "active": true}, {"expect": {"active": "Hud/Panel/Inner", "is": true}},
        {"set_active": "Hud/Title", "active": false}, {"expect": {"active": "Hud/Title", "is": false}})"},
    {"ads settings reach the service",
     R"({"ads": {"rewarded_available": false}}, {"call": {"component": "TestProbe", "operation": "check_video"}},
        {"expect": {"field": {"component": "TestProbe", "name": "video_available"}, "is": false}},
        {"ads": {"rewarded_completed": false, "rewarded_advertiser": "Acme", "rewarded_delay_frames": 2}},
        {"call": {"component": "TestProbe", "operation": "watch_video"}}, {"frames": 1},
        {"expect": {"field": {"component": "TestProbe", "name": "advertiser"}, "is": ""}},
        {"frames": 2},
        {"expect": {"field": {"component": "TestProbe", "name": "advertiser"}, "is": "Acme"}},
        {"expect": {"field": {"component": "TestProbe", "name": "rewarded"}, "is": false}},
        {"expect": {"ads": {"kind": "rewarded-video", "count": 1}}})"},
    {"drag_slider moves the slider as a user does",
     R"({"drag_slider": "Hud/Volume", "to": 1.5},
        {"expect": {"field": {"object": "Hud/Volume", "component": "Slider", "name": "value"}, "is": 1.5}},
        {"expect": {"field": {"component": "TestProbe", "name": "count"}, "is": 1}},
        {"expect": {"field": {"component": "TestProbe", "name": "frames"}, "is": 1}},
        {"drag_slider": "Hud/Volume", "to": 9},
        {"expect": {"field": {"object": "Hud/Volume", "component": "Slider", "name": "value"}, "is": 2}},
        {"drag_slider": "Hud/Volume", "to": 2},
        {"expect": {"field": {"component": "TestProbe", "name": "count"}, "is": 2}})"},
    {"drag_slider on a slider not shown is ignored and logged",
     R"({"drag_slider": "Drawer/Knob", "to": 0.5},
        {"expect": {"field": {"object": "Drawer/Knob", "component": "Slider", "name": "value"}, "is": 0}},
        {"expect": {"field": {"component": "TestProbe", "name": "count"}, "is": 0}},
        {"expect": {"log": {"contains": "drag on 'Drawer/Knob' ignored: the slider is not shown"}}})"},
    {"load_scene",
     R"({"load_scene": "Hall"}, {"expect": {"scene": "Hall"}}, {"expect": {"exists": "Door", "is": true}})"},
    // A reference to what was destroyed reads as none, and an operation that needs it fails in the log.
    {"destroy takes the object and its subtree at once",
     R"({"destroy": "Hud/Panel"},
        {"expect": {"exists": "Hud/Panel", "is": false}}, {"expect": {"exists": "Hud/Panel/Inner", "is": false}},
        {"expect": {"field": {"component": "TestProbe", "name": "target"}, "is": null}},
        {"frames": 30},
        {"expect": {"field": {"component": "TestProbe", "name": "elapsed"}, "near": 0.6, "tolerance": 1e-4}},
        {"expect": {"log": {"not_contains": "MissingReference"}}})"},
    {"destroy leaves none in an array of references",
     R"({"destroy": "Hud/Ok"}, {"frames": 1}, {"click": {"component": "TestProbe", "field": "targets", "index": 0}},
        {"expect": {"exists": {"component": "TestProbe", "field": "targets", "index": 1}, "is": false}},
        {"expect": {"field": {"component": "TestProbe", "name": "targets"}, "is": ["Hud/Title", null]}})"},
    {"set_preference",
     R"({"set_preference": {"key": "Coins", "value": 9}}, {"set_preference": {"key": "Ratio", "value": 2, "type": "float"}},
        {"set_preference": {"key": "Name", "value": "Bo"}},
        {"expect": {"preference": {"key": "Coins", "type": "int"}, "is": 9}},
        {"expect": {"preference": {"key": "Ratio", "type": "float"}, "is": 2}},
        {"expect": {"preference": {"key": "Name"}, "is": "Bo"}})"},
    {"an advertiser alone keeps the completion", R"({"ads": {"rewarded_advertiser": "Acme"}},
        {"call": {"component": "TestProbe", "operation": "watch_video"}}, {"frames": 2},
        {"expect": {"field": {"component": "TestProbe", "name": "rewarded"}, "is": true}},
        {"expect": {"field": {"component": "TestProbe", "name": "advertiser"}, "is": "Acme"}})"},
};

TEST_F(ScenarioTest, EachStepKindActsOnTheWorld) {
  for (const auto& c : step_cases) {
    SCOPED_TRACE(c.name);
    // The slider row can be followed through `count`. Dragging to 1.5 raises it to 1; dragging to
    // 9 stops at the maximum of 2 and raises it to 2; dragging to 2 again changes nothing, so no
    // event comes and it stays 2.
    const ScenarioOutcome outcome = run(room(c.steps));
    // A pass depends on the frames too: a click is a press and a release within one frame, while
    // the separate pointer steps take one frame each and leave the button's event unfired, so
    // `count` stays 0 there.
    EXPECT_EQ(outcome.status, Status::passed) << out_ << err_;
    EXPECT_EQ(outcome.failed, 0);
    // A row without an expectation would pass without checking anything, so at least one has to be
    // counted.
    EXPECT_GT(outcome.passed, 0);
  }
}

TEST_F(ScenarioTest, LogStepsPrintTheirNote) {
  // The note is printed behind the file name and is not counted as passed or failed. As a step,
  // `log` prints; inside an expectation, the same key searches the log.
  run(room(R"({"log": "opening the door"}, {"expect": {"scene": "Room"}})"));
  EXPECT_EQ(out_, "t.json: opening the door\nt.json: 1 passed, 0 failed\n");
}

TEST_F(ScenarioTest, UntilThatTimesOutFailsAndStopsTheScenario) {
  // The title does not change in the Room, so the wait uses up its 0.2 s. The expectation after it
  // would hold if it ran, so a passed count of 0 shows that it was not reached.
  const ScenarioOutcome outcome = run(room(R"(
    {"until": {"text": "Hud/Title", "is": "Bye"}, "within_seconds": 0.2},
    {"expect": {"scene": "Room"}}, {"frames": 1})"));
  EXPECT_EQ(outcome.status, Status::failed);
  EXPECT_EQ(outcome.passed, 0);
  EXPECT_EQ(outcome.failed, 1);
  // A timed-out `until` counts as one failure and ends the scenario, since later steps may depend
  // on what it waited for. The steps not run are reported separately and are not added to the
  // failures.
  EXPECT_EQ(out_,
            "t.json: step 0 (until text Hud/Title): expected \"Bye\" within 0.2 s, got \"Hello world\"\n"
            "t.json: stopped at step 0; 2 later steps not run\n"
            "t.json: 0 passed, 1 failed\n");
}

// Object references -------------------------------------------------------------------

TEST_F(ScenarioTest, ObjectsCanBeNamedThroughLiveComponents) {
  // Child numbers count from 0 in scene order: Hud has Title 0, Ok 1, Panel 2 and Volume 3. So [2,
  // 0] is Hud/Panel/Inner, and [1] is the button, whose click raises Logic's `count`. Inner passes
  // as active only because `self` is set, its parent being switched off.
  const ScenarioOutcome outcome = run(room(R"(
    {"expect": {"text": {"component": "TestProbe", "field": "caption"}, "is": "Hello world"}},
    {"expect": {"text": {"component": "TestProbe", "field": "targets", "index": 0}, "is": "Hello world"}},
    {"expect": {"active": {"component": "TestProbe", "field": "target", "child": [0]}, "is": true, "self": true}},
    {"expect": {"exists": {"path": "Hud", "child": [2, 0]}, "is": true}},
    {"click": {"path": "Hud", "child": [1]}},
    {"expect": {"field": {"component": "TestProbe", "name": "count"}, "is": 1}})"));
  EXPECT_EQ(outcome.status, Status::passed) << out_;
  // Six steps but five expectations, since the click is not counted.
  EXPECT_EQ(outcome.passed, 5);
}

TEST_F(ScenarioTest, AnObjectThatCannotBeResolvedFailsTheStep) {
  const struct {
    // A piece of JSON, so a path carries its own quotes and a reference its braces.
    const char* object;
    // Each way of failing has its own text: a path with no object, a class with no live component,
    // an empty reference, an index past the end of the array, and a child number past the last
    // child.
    const char* message;
  } cases[] = {
      {R"("Hud/Nope")", "no object at path 'Hud/Nope'"},
      {R"({"component": "TestIdle", "field": "thing"})", "no live TestIdle component"},
      {R"({"component": "TestProbe", "field": "spare"})", "TestProbe.spare is none"},
      {R"({"component": "TestProbe", "field": "targets", "index": 5})",
       "TestProbe.targets has 2 entries, so no entry 5"},
      {R"({"component": "TestProbe", "field": "target", "child": [3]})", "'Hud/Panel' has 1 children, so no child 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    // Both kinds take the object as their direct value, so the same references can be used for
    // each. The scenario starts afresh every time, so a destroy cannot affect a later case.
    for (const char* kind : {"click", "destroy"}) {
      // The frame step at the end is there to be skipped, which the check on the output below
      // looks for.
      const ScenarioOutcome outcome = run(room("{\"" + std::string(kind) + "\": " + c.object + R"(}, {"frames": 1})"));
      EXPECT_EQ(outcome.status, Status::failed);
      EXPECT_EQ(outcome.failed, 1);
      EXPECT_NE(out_.find("t.json: step 0 (" + std::string(kind) + " "), std::string::npos) << out_;
      EXPECT_NE(out_.find(c.message), std::string::npos) << out_;
      // A step whose object cannot be found ends the scenario, unlike a failed expectation. With
      // one step left the message uses the singular.
      EXPECT_NE(out_.find("1 later step not run"), std::string::npos) << out_;
    }
  }
}

TEST_F(ScenarioTest, AMissingComponentFailsACallButNotAnExpectationOfAbsence) {
  // TestIdle is registered but has no operations, so the name "x" is refused while the file is
  // read. The result is a bad file, not a failed step.
  EXPECT_EQ(run(room(R"({"call": {"component": "TestIdle", "operation": "x"}})")).status, Status::bad_file);
  // The same absence is judged in two ways. For `exists` a reference that leads nowhere is a plain
  // false, so expecting false passes; a call needs the component and fails when the object lacks
  // it.
  const ScenarioOutcome outcome = run(room(R"(
    {"expect": {"exists": {"component": "TestIdle", "field": "thing"}, "is": false}},
    {"call": {"object": "Hud/Title", "component": "TestProbe", "operation": "bump"}})"));
  EXPECT_EQ(outcome.passed, 1);
  EXPECT_EQ(outcome.failed, 1);
  EXPECT_NE(out_.find("step 1 (call TestProbe.bump on Hud/Title): 'Hud/Title' has no TestProbe component"),
            std::string::npos)
      << out_;
}

// Setting up the world ----------------------------------------------------------------

TEST_F(ScenarioTest, PreferencesAreWrittenBeforeTheSceneOpens) {
  // The probe reads the level in `on_create` and does not read it again. Had the preferences been
  // written after the scene opened, the field would hold -1 instead of 3.
  const ScenarioOutcome outcome = run(R"({"scene": "Room", "preferences": {"CurrentLevel": 3}, "steps": [
    {"expect": {"field": {"component": "TestProbe", "name": "created_level"}, "is": 3}}]})");
  EXPECT_EQ(outcome.status, Status::passed) << out_;
}

TEST_F(ScenarioTest, SeedAndFrameTimeComeFromTheFileUnlessTheCommandLineGivesThem) {
  // Takes the first number of a generator with the same seed, to compare with what the probe draws
  // first in a run. The expected value is worked out here, so it does not have to be written down
  // as a constant.
  const int draw7 = runtime::SeededRandom(7).range(0, 1000000);
  const int draw8 = runtime::SeededRandom(8).range(0, 1000000);
  // If both seeds gave the same number, the second run could not show that the overriding seed was
  // used. The test stops here in that case.
  ASSERT_NE(draw7, draw8);
  const std::string text = R"({"scene": "Room", "seed": 7, "frame_time": 0.1, "steps": [{"frames": 1},
    {"expect": {"field": {"component": "TestProbe", "name": "draw"}, "is": )" +
                           std::to_string(draw7) + R"(}},
    {"expect": {"field": {"component": "TestProbe", "name": "elapsed"}, "near": 0.1, "tolerance": 1e-6}}]})";
  // One frame of 0.1 s has to give an elapsed time of 0.1, and the draw has to come from seed 7,
  // both taken from the file.
  EXPECT_EQ(run(text).status, Status::passed) << out_;

  // Same text, but with seed and frame time set from outside as well. These win over the file, so
  // the draw is the one for seed 8 and one frame adds 0.05.
  app::ScenarioSettings overridden = settings();
  overridden.seed = 8;
  overridden.frame_time = 0.05;
  const ScenarioOutcome outcome = run(text, overridden);
  // Both expectations must fail, one for the seed and one for the frame time. The checks below
  // then make sure they failed with the overriding values and not with some others.
  EXPECT_EQ(outcome.failed, 2);
  EXPECT_NE(out_.find("got " + std::to_string(draw8)), std::string::npos) << out_;
  EXPECT_NE(out_.find("got 0.05"), std::string::npos) << out_;
}

TEST_F(ScenarioTest, SettingsReachTheWorld) {
  app::ScenarioSettings with = settings();
  // Without this entry the probe would record "none", so a pass shows that the setting got as far
  // as the component.
  with.settings.set("greeting", "hi");
  const ScenarioOutcome outcome =
      run(room(R"({"expect": {"field": {"component": "TestProbe", "name": "greeting"}, "is": "hi"}})"), with);
  EXPECT_EQ(outcome.status, Status::passed) << out_;
}

TEST_F(ScenarioTest, EachScenarioGetsAFreshInMemoryStoreUnlessAPathIsGiven) {
  // The preference is written through the header, before the steps. The call is only there to give
  // the scenario a step.
  const std::string writes =
      room(R"({"call": {"component": "TestProbe", "operation": "bump"}})", R"("preferences": {"Kept": 9}, )");
  const std::string reads = room(R"({"expect": {"preference": {"key": "Kept", "type": "int"}, "is": 9}})");
  run(writes);
  // The second run has a new store, so the key is absent and reads as 0, which is not 9.
  EXPECT_EQ(run(reads).status, Status::failed);

  app::ScenarioSettings stored = settings();
  // With a path given, the preferences go to a file in the scratch folder, which stays there
  // between the two runs below.
  stored.preferences_path = (dir_ / "prefs.sqlite").string();
  run(writes, stored);
  // The text that reads does not set "Kept" itself, so the 9 can only come from what the run
  // before left in the file.
  EXPECT_EQ(run(reads, stored).status, Status::passed) << out_;
}

TEST_F(ScenarioTest, ADamagedStoreIsReportedOnOneLine) {
  const fs::path file = dir_ / "prefs.sqlite";
  // A SQLite database begins with a fixed header, and a file of nothing but the letter x does not
  // have it.
  write(file, std::string(4096, 'x'));
  app::ScenarioSettings stored = settings();
  stored.preferences_path = file.string();
  // A store that cannot be read does not stop the scenario: the run passes, and the problem shows
  // only on the error stream.
  EXPECT_EQ(run(room(R"({"expect": {"scene": "Room"}})"), stored).status, Status::passed);
  EXPECT_NE(err_.find("damaged"), std::string::npos) << err_;
  // The first line break must be the last character, so the report is exactly one line. For an
  // empty text both sides would be the largest size_t value and compare equal, so the check for
  // "damaged" above is what shows that something was printed.
  EXPECT_EQ(err_.find('\n'), err_.size() - 1) << err_;
}

TEST_F(ScenarioTest, ASceneThatCannotOpenFailsTheScenario) {
  // The file is well formed, and that the scene is missing shows only when the runner tries to
  // open it. So the status is `failed`, not `bad_file`.
  const ScenarioOutcome outcome = run(R"({"scene": "Cellar", "steps": [{"expect": {"scene": "Cellar"}}]})");
  EXPECT_EQ(outcome.status, Status::failed);
  EXPECT_EQ(outcome.failed, 1);
  // No step number appears in the line, as the first scene is opened before any step runs. A scene
  // missing in a `load_scene` step is reported with its step.
  EXPECT_NE(out_.find("t.json: cannot open scene 'Cellar': "), std::string::npos) << out_;
  EXPECT_NE(out_.find("no such scene file"), std::string::npos) << out_;
}

// Bad files ------------------------------------------------------------------------------

TEST_F(ScenarioTest, BadFilesAreRefusedWithThePointerAndTheProblem) {
  const struct {
    // Some names give the reason for the row: a misspelt kind with an expected count of 0, for
    // instance, would otherwise match nothing and pass for ever.
    const char* name;
    const char* text;
    // A part of the error line, usually the JSON pointer to the value and the problem. Messages
    // ending in a line break also check that nothing follows: "x" is too far from any operation to
    // get a hint, while "Bump" gets "did you mean 'bump'?".
    const char* message;
  } cases[] = {
      {"not JSON", "{\n\"scene\": \"Room\",\n\"steps\": [,]}", "t.json:3: /steps: not valid JSON"},
      {"not an object", "[1]", "t.json: a scenario is a JSON object"},
      // Read as its last value, the step would check less than it says.
      {"a repeated key",
       R"({"scene": "Room", "steps": [{"expect": {"scene": "NoSuchScene"}, "expect": {"scene": "Room"}}]})",
       "t.json:1: /steps/0/expect: duplicate key 'expect'"},
      {"no scene", R"({"steps": []})", "/scene: a scenario needs the name of its first scene"},
      {"unknown top key", R"({"scene": "Room", "step": []})", "/step: unknown key 'step' in scenario"},
      {"steps not an array", R"({"scene": "Room", "steps": {}})",
       "/steps: expected an array of steps, found an object"},
      {"frame time out of range", R"({"scene": "Room", "frame_time": 0, "steps": []})",
       "/frame_time: the frame time must be from 0.001 to 1 second"},
      {"frame time too small to ever get anywhere", R"({"scene": "Room", "frame_time": 1e-300, "steps": []})",
       "/frame_time: the frame time must be from 0.001 to 1 second"},
      {"misspelt ad kind, whose count of 0 could never fail",
       R"({"scene": "Room", "steps": [{"expect": {"ads": {"kind": "interstital", "count": 0}}}]})",
       "/steps/0/expect/ads/kind: unknown ad request kind 'interstital'"},
      {"time scale beyond a float", R"({"scene": "Room", "steps": [{"time_scale": 1e300}]})",
       "/steps/0/time_scale: the number 1e+300 is out of range"},
      {"position beyond a float", R"({"scene": "Room", "steps": [{"mouse": [0, -1e39]}]})",
       "/steps/0/mouse/1: the number -1e+39 is out of range"},
      {"float preference beyond a float", R"({"scene": "Room", "preferences": {"Volume": 1e300}, "steps": []})",
       "/preferences/Volume: the number 1e+300 is out of range"},
      {"negative seed", R"({"scene": "Room", "seed": -1, "steps": []})",
       "/seed: expected a non-negative int, found -1"},
      {"bool preference", R"({"scene": "Room", "preferences": {"On": true}, "steps": []})",
       "/preferences/On: a preference is an int, a float or a string, found the bool true"},
      {"step without an action", R"({"scene": "Room", "steps": [{"wait": 1}]})",
       "/steps/0: a step needs one of frames"},
      {"step with two actions", R"({"scene": "Room", "steps": [{"frames": 1, "seconds": 1}]})",
       "/steps/0: a step does one thing"},
      {"unknown option", R"({"scene": "Room", "steps": [{"frames": 1, "within_seconds": 1}]})",
       "/steps/0/within_seconds: unknown key 'within_seconds' in a 'frames' step"},
      {"negative frames", R"({"scene": "Room", "steps": [{"frames": -2}]})",
       "/steps/0/frames: expected a non-negative int"},
      {"walk without a reach", R"({"scene": "Room", "steps": [{"walk_to": "Door", "radius": 0}]})",
       "/steps/0/radius: a radius is above 0"},
      {"look with a stick", R"({"scene": "Room", "steps": [{"look_at": "Door", "stick": "Stick"}]})",
       "/steps/0/stick: unknown key 'stick' in a 'look_at' step"},
      {"look up past the vertical", R"({"scene": "Room", "steps": [{"look_up": 95}]})",
       "/steps/0/look_up: a pitch is between -89 and 89 degrees"},
      {"unknown class", R"({"scene": "Room", "steps": [{"call": {"component": "Nope", "operation": "x"}}]})",
       "/steps/0/call/component: unknown class 'Nope'; classes are registered in src/<folder>/<folder>_components.cpp"},
      {"misspelt class", R"({"scene": "Room", "steps": [{"call": {"component": "TestPrboe", "operation": "x"}}]})",
       "/steps/0/call/component: unknown class 'TestPrboe'; did you mean 'TestProbe' (registered in "
       "tests/app/scenario_test.cpp)?"},
      {"unknown operation", R"({"scene": "Room", "steps": [{"call": {"component": "TestProbe", "operation": "x"}}]})",
       "/steps/0/call/operation: class TestProbe has no operation 'x'\n"},
      {"misspelt operation",
       R"({"scene": "Room", "steps": [{"call": {"component": "TestProbe", "operation": "Bump"}}]})",
       "/steps/0/call/operation: class TestProbe has no operation 'Bump'; did you mean 'bump'?"},
      {"argument of the wrong kind",
       R"({"scene": "Room", "steps": [{"call": {"component": "TestProbe", "operation": "add", "arg": "two"}}]})",
       "/steps/0/call/arg: expected an int argument, found the string \"two\""},
      {"missing argument", R"({"scene": "Room", "steps": [{"call": {"component": "TestProbe", "operation": "add"}}]})",
       "/steps/0/call: TestProbe.add takes an int argument"},
      {"argument to an operation without one",
       R"({"scene": "Room", "steps": [{"call": {"component": "TestProbe", "operation": "bump", "arg": 1}}]})",
       "/steps/0/call/arg: the operation takes no argument"},
      {"unknown field",
       R"({"scene": "Room", "steps": [{"expect": {"field": {"component": "TestProbe", "name": "nope"}, "is": 1}}]})",
       "/steps/0/expect/field/name: class TestProbe has no field 'nope'\n"},
      {"misspelt field",
       R"({"scene": "Room", "steps": [{"expect": {"field": {"component": "TestProbe", "name": "cuont"}, "is": 1}}]})",
       "/steps/0/expect/field/name: class TestProbe has no field 'cuont'; did you mean 'count'?"},
      {"reference through a field that is no reference",
       R"({"scene": "Room", "steps": [{"click": {"component": "TestProbe", "field": "count"}}]})",
       "/steps/0/click/field: TestProbe.count is a int, not a reference to an object"},
      {"array field without an index",
       R"({"scene": "Room", "steps": [{"click": {"component": "TestProbe", "field": "targets"}}]})",
       "/steps/0/click: TestProbe.targets is an array: give an \"index\""},
      {"expectation of two things", R"({"scene": "Room", "steps": [{"expect": {"scene": "Room", "time_scale": 1}}]})",
       "/steps/0/expect: an expectation checks one thing"},
      {"expectation without is", R"({"scene": "Room", "steps": [{"expect": {"active": "Hud"}}]})",
       "/steps/0/expect: this expectation needs \"is\""},
      {"is and near together",
       R"({"scene": "Room", "steps": [{"expect": {"field": {"component": "TestProbe", "name": "speed"}, "is": 1, "near": 1}}]})",
       "/steps/0/expect: a field expectation takes only one of is, near"},
      {"mark not set before",
       R"({"scene": "Room", "steps": [{"expect": {"ads": {"kind": "interstitial", "count": 0, "since_step_mark": "m"}}}, {"mark": "m"}]})",
       "/steps/0/expect/ads/since_step_mark: no earlier step sets the mark 'm'"},
      {"preference of the wrong type",
       R"({"scene": "Room", "steps": [{"expect": {"preference": {"key": "A", "type": "int"}, "is": "x"}}]})",
       "/steps/0/expect/is: expected a value of type int or null, found the string \"x\""},
      {"axis out of range", R"({"scene": "Room", "steps": [{"axes": {"Vertical": 2}}]})",
       "/steps/0/axes/Vertical: an axis value is between -1 and 1"},
      {"rotation of two kinds",
       R"({"scene": "Room", "steps": [{"expect": {"rotation": "Logic", "euler": [0, 0, 0], "forward": [0, 0, 1]}}]})",
       "/steps/0/expect: a rotation expectation takes only one of euler, forward"},
      {"rotation without a value", R"({"scene": "Room", "steps": [{"expect": {"rotation": "Logic"}}]})",
       "/steps/0/expect: a rotation expectation needs one of euler, forward"},
      {"a zero forward vector",
       R"({"scene": "Room", "steps": [{"expect": {"rotation": "Logic", "forward": [0, 0, 0]}}]})",
       "/steps/0/expect/forward: a forward vector cannot be zero"},
      {"Euler angles short of one",
       R"({"scene": "Room", "steps": [{"expect": {"rotation": "Logic", "euler": [0, 90]}}]})",
       "/steps/0/expect/euler: expected [x, y, z], found an array"},
      {"enabled that is no bool",
       R"({"scene": "Room", "steps": [{"expect": {"enabled": {"component": "Camera"}, "is": 1}}]})",
       "/steps/0/expect/is: expected a bool"},
      {"enabled of an unknown class",
       R"({"scene": "Room", "steps": [{"expect": {"enabled": {"component": "Nope"}, "is": true}}]})",
       "/steps/0/expect/enabled/component: unknown class 'Nope'"},
      {"audio without what to check", R"({"scene": "Room", "steps": [{"expect": {"audio": "Speaker"}}]})",
       "/steps/0/expect: an audio expectation needs one of clip, playing, play_count"},
      {"a negative play count", R"({"scene": "Room", "steps": [{"expect": {"audio": "Speaker", "play_count": -1}}]})",
       "/steps/0/expect/play_count: expected a non-negative int"},
      {"distance of one object", R"({"scene": "Room", "steps": [{"expect": {"distance": ["Logic"], "is": 1}}]})",
       "/steps/0/expect/distance: expected [OBJ, OBJ], the two objects"},
      {"a negative distance",
       R"({"scene": "Room", "steps": [{"expect": {"distance": ["Logic", "Speaker"], "at_least": -1}}]})",
       "/steps/0/expect/at_least: a distance cannot be negative"},
      {"a tolerance on a bound",
       R"({"scene": "Room", "steps": [{"expect": {"distance": ["Logic", "Speaker"], "at_most": 1, "tolerance": 1}}]})",
       "/steps/0/expect/tolerance: \"tolerance\" goes with \"is\""},
      {"faces without what it faces", R"({"scene": "Room", "steps": [{"expect": {"faces": {"object": "Logic"}}}]})",
       "/steps/0/expect/faces: a faces expectation needs \"toward\""},
      {"faces within more than a half turn",
       R"({"scene": "Room", "steps": [{"expect": {"faces": {"object": "Logic", "toward": "Lamp"}, "tolerance_degrees": 181}}]})",
       "/steps/0/expect/tolerance_degrees: a tolerance in degrees is from 0 to 180"},
      {"destroy of no object", R"({"scene": "Room", "steps": [{"destroy": 3}]})",
       "/steps/0/destroy: expected an object path or a reference"},
      {"a drag without its value", R"({"scene": "Room", "steps": [{"drag_slider": "Hud/Volume"}]})",
       "/steps/0: a 'drag_slider' step needs \"to\""},
      {"a drag to a word", R"({"scene": "Room", "steps": [{"drag_slider": "Hud/Volume", "to": "full"}]})",
       "/steps/0/to: expected a number, found the string"},
      {"a scene name that leaves the content folder", R"({"scene": "Room", "steps": [{"load_scene": "../secrets"}]})",
       "/steps/0/load_scene: '../secrets' is no scene name"},
      {"a bool preference to set", R"({"scene": "Room", "steps": [{"set_preference": {"key": "On", "value": true}}]})",
       "/steps/0/set_preference/value: a preference is an int, a float or a string, found the bool true"},
      {"a fraction for an int preference",
       R"({"scene": "Room", "steps": [{"set_preference": {"key": "Coins", "value": 1.5, "type": "int"}}]})",
       "/steps/0/set_preference/value: expected an int"},
      {"a preference to set without its key", R"({"scene": "Room", "steps": [{"set_preference": {"value": 1}}]})",
       "/steps/0/set_preference: a preference to set needs \"key\""},
      // The JSON library throws this one without a position.
      {"number beyond a double", "{\"scene\": \"Room\",\n\"steps\": [{\"frames\": 1e400}]}",
       "t.json:2: /steps/0/frames: not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
      // Steps that would keep the tool busy for ever.
      {"frames without end", R"({"scene": "Room", "steps": [{"frames": 18446744073709551615}]})",
       "/steps/0/frames: a step lasts at most 4320000 frames"},
      {"seconds without end", R"({"scene": "Room", "steps": [{"seconds": 1e300}]})",
       "/steps/0/seconds: a step lasts at most 86400 seconds"},
      {"a wait without end", R"({"scene": "Room", "steps": [{"until": {"scene": "Hall"}, "within_seconds": 1e300}]})",
       "/steps/0/within_seconds: a step lasts at most 86400 seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The range rows have different limits. A float ends near 3.4e38, so -1e39 is read as a number
    // but refused as a position. 1e400 is beyond a double too, so the JSON library itself rejects
    // it. Lengths of time are held to 86400 s, and frames to 4320000.
    const ScenarioOutcome outcome = run(c.text);
    EXPECT_EQ(outcome.status, Status::bad_file);
    // The whole file is checked before the world is built, so a mistake in a late step cannot
    // leave a half-run scenario behind.
    EXPECT_EQ(out_, "") << "nothing runs for a bad file";
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    // rfind with position 0 can match only at the very start, so this asks whether the line begins
    // with the file name.
    EXPECT_EQ(err_.rfind("t.json", 0), 0u) << err_;
    // As in the test of the damaged store, this holds for an empty text too; the search for the
    // message above rules that out.
    EXPECT_EQ(err_.find('\n'), err_.size() - 1) << "one line: " << err_;
  }
}

// Values are copied, compared and printed recursively, so nesting must be
// refused before it reaches them; and reading must stop at a limit.
TEST_F(ScenarioTest, FilesTooDeepOrTooLargeAreRefusedBeforeAnythingRuns) {
  // 400000 bytes in all, well below the size limit of 4 MiB, so these texts must be refused for
  // their depth, at 128 levels, and not for their size.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const struct {
    const char* name;
    std::string text;
    // Stops within the run of /0 parts, whose number depends on the depth reached. The last of
    // them and the reason are checked through `ending`.
    const char* message;
    // Left empty by the rows that do not care how the line ends, since every string ends with the
    // empty string.
    const char* ending = "";  // how the line ends
  } cases[] = {
      {"deep argument",
       R"({"scene": "Room", "steps": [{"call": {"component": "TestProbe", "operation": "bump", "arg": )" + deep +
           "}}]}",
       "t.json:1: /steps/0/call/arg/0/0/0/", "/0: nested deeper than 128 levels\n"},
      {"deep expected value",
       "{\"scene\": \"Room\",\n\"steps\": [{\"expect\": {\"field\": {\"component\": \"TestProbe\", \"name\": "
       "\"count\"}, \"is\": " +
           deep + "}}]}",
       "t.json:2: /steps/0/expect/is/0/0/0/", "/0: nested deeper than 128 levels\n"},
      {"brackets inside strings do not count",
       R"({"scene": "Room", "description": ")" + std::string(100, '[') + R"(", "steps": [{"frames": "x"}]})",
       "/steps/0/frames: expected a non-negative int"},
      {"too large", R"({"scene": "Room", "description": ")" + std::string(app::max_scenario_bytes, 'x') + R"("})",
       "t.json: is larger than 4 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.text).status, Status::bad_file);
    EXPECT_EQ(out_, "");
    // Prints only the first 300 characters on failure, because an error about text this long could
    // otherwise flood the test log.
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_.substr(0, 300);
    EXPECT_TRUE(err_.ends_with(c.ending)) << err_.substr(0, 300);
  }

  // One byte over the limit. The content is only spaces, so the expected complaint about the size
  // shows that the check comes before any parsing.
  write(dir_ / "huge.json", std::string(app::max_scenario_bytes + 1, ' '));
  // Paths that must be refused for what they are. A device that yields bytes without end has no
  // size to compare, so it is turned away as not being a regular file.
  const struct {
    fs::path file;
    const char* message;
  } files[] = {
      {"/dev/zero", "/dev/zero: is not a regular file"},
      {dir_ / "huge.json", "huge.json: is larger than 4 MiB; a scenario file is far smaller"},
      {dir_ / "scenes", "scenes: is a folder, not a file"},
  };
  // Goes through `run_file` and not the fixture's `run`, because the checks on file type and size
  // belong to opening a path and not to a text already in memory. The streams are therefore made
  // here.
  for (const auto& f : files) {
    std::ostringstream out;
    std::ostringstream err;
    app::ScenarioRunner runner(settings(), out, err);
    EXPECT_EQ(runner.run_file(f.file).status, Status::bad_file) << f.file;
    EXPECT_NE(err.str().find(f.message), std::string::npos) << err.str();
  }
}

TEST_F(ScenarioTest, StepsOfExactlyOneDayAreAccepted) {
  std::ostringstream err;
  // Reads the scenario without running it, since running would take millions of frames. The limits
  // go together: at 0.02 s a frame, 4320000 frames are 86400 s, one day.
  const auto read = app::scenario_detail::read_scenario(
      room(R"({"frames": 4320000}, {"seconds": 86400}, {"until": {"scene": "Room"}, "within_seconds": 86400})"),
      "t.json", err);
  // An assertion that ends the test, because the lines below look inside the optional and must not
  // do so when it is empty. The step count below guards the indexing in the same way.
  ASSERT_TRUE(read.has_value()) << err.str();
  ASSERT_EQ(read->steps.size(), 3u);
  // The limit itself is allowed; the rows in the bad file test show that larger values are
  // refused.
  EXPECT_EQ(read->steps[0].frames, app::max_step_frames);
  EXPECT_EQ(read->steps[1].seconds, app::max_step_seconds);
  // The time allowed for an `until` is kept in the same member as the length of a `seconds` step.
  EXPECT_EQ(read->steps[2].seconds, app::max_step_seconds);
}

TEST_F(ScenarioTest, ASceneThatCannotBeLoadedFailsTheStep) {
  // The name "Cellar" is a valid scene name, so the file is accepted and the failure comes when
  // the step runs. A name such as "../secrets" is refused earlier, on reading.
  const ScenarioOutcome outcome = run(room(R"({"load_scene": "Cellar"}, {"expect": {"scene": "Room"}})"));
  EXPECT_EQ(outcome.status, Status::failed);
  // Here the step is named, unlike when the first scene of the file cannot be opened.
  EXPECT_NE(out_.find("t.json: step 0 (load_scene Cellar): cannot open scene 'Cellar': "), std::string::npos) << out_;
  EXPECT_NE(out_.find("no such scene file"), std::string::npos) << out_;
  // The Room expectation is the step left out: a failed load ends the scenario, so it is not
  // checked against whichever scene is open.
  EXPECT_NE(out_.find("1 later step not run"), std::string::npos) << out_;
}

TEST_F(ScenarioTest, BadFileMessagesGiveTheLine) {
  // The faulty step is on the fourth line of the text and is number 1 in the array, counting from
  // 0. The first step is correct, so the line must be that of the value itself and not of the
  // start of the array.
  run("{\"scene\": \"Room\",\n \"steps\": [\n  {\"frames\": 1},\n  {\"frames\": \"x\"}\n]}");
  EXPECT_EQ(err_, "t.json:4: /steps/1/frames: expected a non-negative int, found the string \"x\"\n");
}

// Several files ---------------------------------------------------------------------------

TEST_F(ScenarioTest, TheExitCodeIsTheWorstOutcome) {
  write(dir_ / "pass.json", room(R"({"expect": {"scene": "Room"}})"));
  write(dir_ / "fail.json", room(R"({"expect": {"scene": "Hall"}})"));
  // Has no "steps", which makes it a bad file rather than a scenario that passes with nothing to
  // do.
  write(dir_ / "bad.json", R"({"scene": "Room"})");
  // The number is too large for a double, so the JSON library reports it with an exception. The
  // list with this file first checks that the run still goes on to the next one.
  write(dir_ / "overflow.json", room(R"({"frames": 1e400})"));
  const struct {
    // The order matters: in the longest list the bad file stands between a failing and a passing
    // one, so a result taken from the first or the last file alone would give the wrong code.
    std::vector<const char*> files;
    // 0 when all pass, 1 when a scenario fails, and 2 when a file is bad or missing. The highest
    // code among the files is the result.
    int code;
  } cases[] = {
      {{"pass.json"}, 0},    {{"pass.json", "fail.json"}, 1},     {{"fail.json", "bad.json", "pass.json"}, 2},
      {{"missing.json"}, 2}, {{"overflow.json", "pass.json"}, 2},
  };
  for (const auto& c : cases) {
    std::vector<fs::path> files;
    // "missing.json" was not written above, so this gives a path without a file, which is expected
    // to count like a bad file.
    for (const char* f : c.files) files.push_back(dir_ / f);
    std::ostringstream out;
    std::ostringstream err;
    // All files of a list share the two streams, so the summaries can be looked up in one text
    // afterwards.
    EXPECT_EQ(app::run_scenarios(files, settings(), out, err), c.code) << out.str() << err.str();
    // Every good file still runs and gets its summary.
    for (const char* f : c.files) {
      // In two of the lists this file comes after a bad one, so finding its summary shows that an
      // earlier bad file does not end the whole run.
      if (std::string(f) == "pass.json") {
        EXPECT_NE(out.str().find("pass.json: 1 passed, 0 failed"), std::string::npos);
      }
    }
  }
}

}  // namespace
