// Replacing the scene: when it happens, background loads, and what survives.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/services.h"
#include "support/world_fixture.h"

namespace {

using platform::GameObject;
using platform::Ref;

// One list for the whole process, because probes built from a scene file are given no pointer to
// the test. It keeps entries from test to test, so SetUp clears it, after the first scene has been
// created, started and stepped.
std::vector<std::string>& events() {
  static std::vector<std::string> entries;
  return entries;
}

/// Notes its lifecycle as "<label>.<step>"; its frame hook runs in its frame step.
class SceneProbe : public platform::Component {
 public:
  std::string label;
  bool keep = false;  // marks its object to survive scene changes at creation
  int creates = 0;
  int frames = 0;
  std::function<void(SceneProbe&)> frame_hook;

  // Uses `label` and `keep`, so the fields from the scene file must be set before this runs; the
  // expected "c.create" depends on that order.
  void on_create() override {
    ++creates;
    events().push_back(label + ".create");
    if (keep) platform::keep_across_scenes(game_object());
  }
  void on_disable() override { events().push_back(label + ".disable"); }
  void on_start() override { events().push_back(label + ".start"); }
  void on_frame() override {
    ++frames;
    events().push_back(label + ".frame");
    if (frame_hook) frame_hook(*this);
  }
  static void describe(platform::ClassBuilder<SceneProbe>& c) {
    c.field("label", &SceneProbe::label).field("keep", &SceneProbe::keep);
  }
};

// Objects act in file order, which the expected event lists rely on.
constexpr const char* first_scene = R"({"format": 1, "name": "first", "objects": [
  {"name": "Keeper", "components": [{"class": "SceneProbe", "fields": {"label": "keeper", "keep": true}}]},
  {"name": "A", "components": [{"class": "SceneProbe", "fields": {"label": "a"}}]},
  {"name": "B", "components": [{"class": "SceneProbe", "fields": {"label": "b"}}]}]})";

// Has no name of its own, so the world reports it under the name it was loaded by, "second".
constexpr const char* second_scene = R"({"format": 1, "objects": [
  {"name": "C", "components": [{"class": "SceneProbe", "fields": {"label": "c"}}]}]})";

class SceneChangeTest : public ::testing::Test {
 protected:
  // The number of background frames is fixed when the world is configured, so it has to arrive
  // through the constructor; SetUp would be too late.
  explicit SceneChangeTest(int background_frames = 3)
      : f([background_frames](runtime::WorldConfig& c) { c.background_load_frames = background_frames; }) {}
  void SetUp() override {
    support::WorldFixture::register_class<SceneProbe>("SceneProbe");
    f.write_scene("first", first_scene);
    f.write_scene("second", second_scene);
    ASSERT_TRUE(f.world().open_scene("first")) << ::testing::PrintToString(f.log_lines());
    f.world().step();
    events().clear();
  }
  SceneProbe& probe(const char* path) { return f.component<SceneProbe>(path); }
  support::WorldFixture f;
};

TEST_F(SceneChangeTest, LoadReplacesTheSceneAtTheStartOfTheNextFrame) {
  bool ran_after_request = false;
  probe("A").frame_hook = [&](SceneProbe&) {
    platform::scenes().load("second");
    ran_after_request = true;
  };
  // A Ref can still be asked after its object is destroyed, where a plain pointer would dangle.
  Ref<GameObject> a = f.object("A");
  f.world().step();
  EXPECT_TRUE(ran_after_request);
  EXPECT_EQ(f.world().current_scene(), "first");
  EXPECT_EQ(events(), (std::vector<std::string>{"keeper.frame", "a.frame", "b.frame"}))
      << "the rest of the frame must still run in the old scene";
  events().clear();

  f.world().step();
  EXPECT_EQ(f.world().current_scene(), "second");
  EXPECT_TRUE(a.is_none());
  EXPECT_EQ(f.world().find("A"), nullptr);
  // The old scene goes first; the new one is created, started and stepped
  // in this same frame.
  EXPECT_EQ(events(),
            (std::vector<std::string>{"a.disable", "b.disable", "c.create", "c.start", "keeper.frame", "c.frame"}));
  // Opening "first" in SetUp was the first change.
  EXPECT_EQ(f.world().scene_changes(), 2u);
}

TEST_F(SceneChangeTest, KeptObjectsSurviveWithoutANewLifecycle) {
  Ref<SceneProbe> keeper = probe("Keeper");
  platform::scenes().load("second");
  f.world().step_frames(2);
  ASSERT_TRUE(keeper);
  EXPECT_EQ(keeper->creates, 1);
  EXPECT_TRUE(keeper->runs());
  // One frame in SetUp and two here. An object built anew by the change would have started
  // counting from zero again.
  EXPECT_EQ(keeper->frames, 3);
  EXPECT_EQ(&f.object("Keeper"), &keeper->game_object());
  // Loading the scene that made it again brings a second copy; the kept one stays.
  platform::scenes().load("first");
  f.world().step();
  EXPECT_TRUE(keeper);
  EXPECT_EQ(f.world().find_all<SceneProbe>().size(), 4u);  // the kept keeper, a new keeper, a, b
}

TEST_F(SceneChangeTest, SceneChangeKeepsTimeScaleVolumeAndPreferences) {
  f.world().clock().set_time_scale(0.5f);
  platform::mixer().set_master_volume(0.25f);
  platform::preferences().set_int("level", 3);
  platform::scenes().load("second");
  f.world().step();
  ASSERT_EQ(f.world().current_scene(), "second");
  EXPECT_EQ(platform::clock().time_scale(), 0.5f);
  EXPECT_EQ(platform::mixer().master_volume(), 0.25f);
  EXPECT_EQ(platform::preferences().get_int("level"), 3);
}

TEST_F(SceneChangeTest, RefusedRequestsLeaveTheSceneAsItIs) {
  struct Case {
    const char* name;
    const char* logged;
  };
  for (const Case& c : {Case{"../first", "refused scene name '../first'"}, Case{"scenes/first", "refused scene name"},
                        Case{"/etc/passwd", "refused scene name"}, Case{"nowhere", "no such scene file"}}) {
    // Cleared for each case, so the counts below belong to it alone.
    f.world().log().clear();
    platform::scenes().load(c.name);
    // Asks both ways, so each message is expected twice. A refused background load still returns
    // an object, already done and failed, so code that polls it does not wait for ever.
    auto background = platform::scenes().load_in_background(c.name);
    EXPECT_TRUE(background->failed()) << c.name;
    EXPECT_TRUE(background->done()) << c.name;
    // More than an accepted background load would need here: three frames of progress, one for
    // done, one to replace the scene.
    f.world().step_frames(6);
    EXPECT_EQ(f.world().current_scene(), "first") << c.name;
    EXPECT_EQ(f.log_count(std::string("scene load refused: ")), 2u) << c.name;
    EXPECT_EQ(f.log_count(c.logged), 2u) << c.name << ": " << ::testing::PrintToString(f.log_lines());
  }
  EXPECT_FALSE(f.world().open_scene(".hidden"));
  EXPECT_EQ(f.world().current_scene(), "first");
}

// Several scene requests before the first is applied: the last one wins, the
// scene never passes through an earlier one, and a background load it drops
// reports done and failed instead of hanging or replacing the scene later.
TEST_F(SceneChangeTest, TheLastSceneRequestWins) {
  f.write_scene("third", R"({"format": 1, "objects": [{"name": "T"}]})");
  using Loads = std::vector<std::shared_ptr<platform::BackgroundLoad>>;
  using Request = std::function<void(Loads&)>;
  // Each helper returns a request to be run later, holding only the pointer to the name; the names
  // are string literals, so they stay valid.
  auto at_once = [](const char* scene) -> Request { return [scene](Loads&) { platform::scenes().load(scene); }; };
  auto background = [](const char* scene) -> Request {
    return [scene](Loads& loads) { loads.push_back(platform::scenes().load_in_background(scene)); };
  };
  struct Case {
    const char* name;
    std::vector<std::pair<int, Request>> requests;  // frames to step first, then the request
    std::vector<bool> dropped;                      // per background load, in the order they began
  };
  for (const Case& c : {
           Case{"two loads in one frame", {{0, at_once("second")}, {0, at_once("third")}}, {}},
           Case{"a load, then a background load in the same frame",
                {{0, at_once("second")}, {0, background("third")}},
                {false}},
           Case{
               "a background load, then another", {{0, background("second")}, {1, background("third")}}, {true, false}},
           Case{"a background load, then a load at once", {{0, background("second")}, {1, at_once("third")}}, {true}},
           Case{"a background load that is done, then a load at once",
                {{0, background("second")}, {4, at_once("third")}},
                {false}},
       }) {
    ASSERT_TRUE(f.world().open_scene("first"));
    Loads loads;
    std::vector<std::string> scenes{f.world().current_scene()};
    // Steps singly and notes each change of scene name, so a scene shown for just one frame would
    // appear in the list.
    auto step = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        f.world().step();
        if (scenes.back() != f.world().current_scene()) scenes.push_back(f.world().current_scene());
      }
    };
    // With three background frames, a load is done after four steps and would replace the scene in
    // the fifth. The case that waits four steps and then asks for "third" therefore overtakes a
    // finished load, which is passed over but not marked as failed.
    for (const auto& [frames, request] : c.requests) {
      step(frames);
      request(loads);
    }
    step(12);
    EXPECT_EQ(scenes, (std::vector<std::string>{"first", "third"})) << c.name;
    ASSERT_EQ(loads.size(), c.dropped.size()) << c.name;
    for (std::size_t i = 0; i < loads.size(); ++i) {
      EXPECT_TRUE(loads[i]->done()) << c.name << ", load " << i;
      EXPECT_EQ(loads[i]->failed(), c.dropped[i]) << c.name << ", load " << i;
    }
  }
}

// Takes its parameter through WithParamInterface because the base is already a googletest fixture;
// TestWithParam would bring in a second Test base.
class BackgroundLoadTest : public SceneChangeTest, public ::testing::WithParamInterface<int> {
 protected:
  // googletest sets the parameter before it builds the fixture, so GetParam can be passed to the
  // base here.
  BackgroundLoadTest() : SceneChangeTest(GetParam()) {}
};

TEST_P(BackgroundLoadTest, ProgressRisesToNineTenthsThenDoneThenReplaced) {
  const int frames = GetParam();
  auto load = platform::scenes().load_in_background("second");
  ASSERT_FALSE(load->failed());
  EXPECT_EQ(load->progress(), 0.0f);
  EXPECT_FALSE(load->done());
  // For three frames the values are 0.3, 0.6 and 0.9. Neither done nor the new scene may show yet;
  // they follow in two further steps, one each, so a load takes frames + 2 steps in all.
  for (int i = 1; i <= frames; ++i) {
    f.world().step();
    EXPECT_FLOAT_EQ(load->progress(), 0.9f * static_cast<float>(i) / static_cast<float>(frames)) << "frame " << i;
    EXPECT_FALSE(load->done()) << "frame " << i;
    EXPECT_EQ(f.world().current_scene(), "first");
  }
  // Checked exactly here, while the values on the way may differ by rounding.
  EXPECT_EQ(load->progress(), 0.9f);
  f.world().step();
  EXPECT_TRUE(load->done());
  EXPECT_EQ(f.world().current_scene(), "first");
  f.world().step();
  EXPECT_EQ(f.world().current_scene(), "second");
  EXPECT_NE(f.world().find("C"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Frames, BackgroundLoadTest, ::testing::Values(1, 2, 3, 6, 12));

}  // namespace
