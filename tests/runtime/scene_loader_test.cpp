// Scene files: every kind of field value read, and every kind of mistake
// reported with its file, line, JSON pointer and problem.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/audio_source.h"
#include "platform/builtin_components.h"
#include "platform/registry.h"
#include "platform/rendering.h"
#include "platform/scene_event.h"
#include "runtime/scene_loader.h"
#include "support/world_fixture.h"

namespace {

using platform::GameObject;
using platform::Ref;
using platform::Vec3;

/// A field of every kind the loader reads, and an operation for every kind
/// of binding argument.
class CodecProbe : public platform::Component {
 public:
  // Every starting value here differs from the one that every_kind gives the first probe, so a
  // field the loader skipped would show in the checks. For example, count starts at 0 and the
  // scene sets -7, and flag starts false and the scene sets true. Keep that difference when
  // changing either side.
  bool flag = false;
  int count = 0;
  float speed = 0.0f;
  std::string title;
  platform::Vec2 size{0, 0};
  Vec3 offset{0, 0, 0};
  // The scene gives this rotation as three Euler angles in degrees, [0, 90, 0], while the field
  // holds a quaternion. It is the one field whose text form and stored form differ in shape, so
  // the tests compare it by its effect or within a tolerance, never exactly.
  platform::Quat turn{1, 0, 0, 0};
  platform::Color tint{0, 0, 0, 0};
  // Both kinds of reference are written in a scene as the path of an object. A Ref to a GameObject
  // resolves to that object, while a Ref to a component class resolves to the component of that
  // class on it, so "peer": "House" needs a CodecProbe on House.
  Ref<GameObject> door;
  Ref<CodecProbe> peer;
  std::vector<int> counts;
  std::vector<Vec3> path;
  std::vector<Ref<GameObject>> doors;
  // Each binding in the scene names a target object, a component class on it and one of the
  // operations registered in describe, plus an argument if the operation takes one. Invoking the
  // event calls the operations on the target, not on the probe that owns the event.
  platform::SceneEvent onUse;
  platform::AudioClip sound;

  // Each operation appends one line here, so a test can compare which operations ran, with which
  // arguments and in what order. It is left out of describe, so it is neither readable from a
  // scene nor part of the written fields.
  std::vector<std::string> calls;
  void open() { calls.push_back("Open"); }
  void set_flag(bool v) { calls.push_back(std::string("SetFlag ") + (v ? "true" : "false")); }
  void set_count(int v) { calls.push_back("SetCount " + std::to_string(v)); }
  // std::to_string prints a float with six decimals, so an argument of 0.5 is recorded as
  // "SetSpeed 0.500000". The expected list in ReadsFieldsOfEveryKind relies on that form.
  void set_speed(float v) { calls.push_back("SetSpeed " + std::to_string(v)); }
  void set_title(std::string v) { calls.push_back("SetTitle " + v); }
  // A null argument in the scene arrives as a null pointer, which must be tested before path() is
  // called. It is recorded as "Focus none", while an object argument is recorded by its full path,
  // as in "Focus House/Door".
  void focus(GameObject* o) { calls.push_back("Focus " + (o != nullptr ? o->path() : std::string("none"))); }

  // These strings, not the C++ names, are what scene files and error messages use: the text says
  // "SetCount" where the method is set_count. A field added here also needs a value in the first
  // component of every_kind, because WrittenFieldsReadBackTheSame looks up each registered field
  // there by name.
  static void describe(platform::ClassBuilder<CodecProbe>& c) {
    c.field("flag", &CodecProbe::flag)
        .field("count", &CodecProbe::count)
        .field("speed", &CodecProbe::speed)
        .field("title", &CodecProbe::title)
        .field("size", &CodecProbe::size)
        .field("offset", &CodecProbe::offset)
        .field("turn", &CodecProbe::turn)
        .field("tint", &CodecProbe::tint)
        .field("door", &CodecProbe::door)
        .field("peer", &CodecProbe::peer)
        .field("counts", &CodecProbe::counts)
        .field("path", &CodecProbe::path)
        .field("doors", &CodecProbe::doors)
        .field("onUse", &CodecProbe::onUse)
        .field("sound", &CodecProbe::sound)
        .operation("Open", &CodecProbe::open)
        .operation("SetFlag", &CodecProbe::set_flag)
        .operation("SetCount", &CodecProbe::set_count)
        .operation("SetSpeed", &CodecProbe::set_speed)
        .operation("SetTitle", &CodecProbe::set_title)
        .operation("Focus", &CodecProbe::focus);
  }
};

// The tests in this suite share no world: those that need one build their own WorldFixture. What
// they have in common is the registered probe class, without which any scene text naming
// CodecProbe would be refused as an unknown class.
class SceneLoaderTest : public ::testing::Test {
 protected:
  // GoogleTest calls this before each test, so in a run of the whole program the same class is
  // registered many times under the same name. The registration has to stand being repeated.
  void SetUp() override { support::WorldFixture::register_class<CodecProbe>("CodecProbe"); }
};

// Compares each axis within 1e-5, for values that pass through rotation arithmetic and so may miss
// the exact number by a rounding error. The expectations are not fatal: a vector wrong on two axes
// reports both, and the calling test goes on.
void expect_near(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// "House" is defined after the objects that refer to it: fields are read
// once the whole tree exists.
constexpr const char* every_kind = R"({"format": 1, "name": "codecs", "objects": [
  {"name": "Probe", "tag": "Player", "layer": "IgnoreRaycast", "position": [1, 2, 3], "rotation": [0, 90, 0],
   "components": [{"class": "CodecProbe", "fields": {
     "flag": true, "count": -7, "speed": 2.5, "title": "Hall", "size": [4, 5],
     "offset": [1, -2, 3.5], "turn": [0, 90, 0], "tint": [1, 0.5, 0.25, 1],
     "door": "House/Door", "peer": "House",
     "counts": [1, 2, 3], "path": [[0, 0, 0], [1, 2, 3]], "doors": ["House/Door", "House"],
     "sound": {"name": "creak", "length": 1.5},
     "onUse": [
       {"target": "House", "component": "CodecProbe", "operation": "Open"},
       {"target": "House", "component": "CodecProbe", "operation": "SetFlag", "arg": true},
       {"target": "House", "component": "CodecProbe", "operation": "SetCount", "arg": 12},
       {"target": "House", "component": "CodecProbe", "operation": "SetSpeed", "arg": 0.5},
       {"target": "House", "component": "CodecProbe", "operation": "SetTitle", "arg": "attic"},
       {"target": "House", "component": "CodecProbe", "operation": "Focus", "arg": "House/Door"},
       {"target": "House", "component": "CodecProbe", "operation": "Focus", "arg": null}]}},
     {"class": "CodecProbe", "enabled": false, "fields": {"door": null, "sound": null}}]},
  {"name": "House", "components": [{"class": "CodecProbe"}],
   "children": [{"name": "Door", "active": false}]}
]})";

// Loads every_kind and checks the result in three stages: the object's own settings, then each
// field of its first component, then what the event does when invoked. Last it looks at the second
// component, which covers "enabled": false and null values.
TEST_F(SceneLoaderTest, ReadsFieldsOfEveryKind) {
  support::WorldFixture f;
  f.open(every_kind);
  EXPECT_EQ(f.world().current_scene(), "codecs");
  GameObject& probe_object = f.object("Probe");
  EXPECT_EQ(probe_object.tag(), "Player");
  EXPECT_EQ(probe_object.layer(), "IgnoreRaycast");
  expect_near(probe_object.transform().position(), {1, 2, 3});
  // A turn of 90 degrees about the y axis brings forward onto +x. The expected {1, 0, 0} therefore
  // checks the unit, the order of the angles and the direction of the turn at once: a turn the
  // other way would give -x.
  expect_near(probe_object.transform().forward(), {1, 0, 0});
  EXPECT_FALSE(f.object("House/Door").active_self());

  // Probe carries two CodecProbe components, and this lookup is expected to return the first, the
  // one with all the fields filled in. The second is reached by index further down.
  const auto& p = f.component<CodecProbe>("Probe");
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.count, -7);
  // Exact comparison is sound here because 2.5 has an exact float value, as do the other fractions
  // in every_kind: 3.5, 0.5, 0.25 and 1.5. A value such as 0.1 would need care about float against
  // double.
  EXPECT_EQ(p.speed, 2.5f);
  EXPECT_EQ(p.title, "Hall");
  EXPECT_EQ(p.size, platform::Vec2(4, 5));
  EXPECT_EQ(p.offset, Vec3(1, -2, 3.5f));
  expect_near(platform::rotate(p.turn, platform::axis::forward), {1, 0, 0});
  EXPECT_EQ(p.tint, platform::Color(1, 0.5f, 0.25f, 1));
  // References are compared by address, so the field must lead to the very object in the world and
  // not to an equal copy. House stands later in the text than Probe, which makes this a forward
  // reference as well.
  EXPECT_EQ(p.door.get(), &f.object("House/Door"));
  EXPECT_EQ(p.peer.get(), &f.component<CodecProbe>("House"));
  EXPECT_EQ(p.counts, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(p.path, (std::vector<Vec3>{{0, 0, 0}, {1, 2, 3}}));
  ASSERT_EQ(p.doors.size(), 2u);
  EXPECT_EQ(p.doors[0].get(), &f.object("House/Door"));
  EXPECT_EQ(p.doors[1].get(), &f.object("House"));
  EXPECT_EQ(p.sound.name, "creak");
  EXPECT_EQ(p.sound.length, 1.5f);

  // The count is checked first, and fatally, so that a lost binding is reported as such before the
  // longer comparison of calls. There are seven bindings, with Focus used twice: once with a path
  // and once with null.
  ASSERT_EQ(p.onUse.bindings.size(), 7u);
  // The event belongs to Probe but each binding targets House, so the calls must turn up in the
  // log of House's probe. The log keeps the order of invocation, so the comparison also proves
  // that bindings run in the order in which the scene lists them.
  p.onUse.invoke();
  EXPECT_EQ(f.component<CodecProbe>("House").calls,
            (std::vector<std::string>{"Open", "SetFlag true", "SetCount 12", "SetSpeed 0.500000", "SetTitle attic",
                                      "Focus House/Door", "Focus none"}));

  // The cast is unchecked and holds only because index 1 is the second component that every_kind
  // lists for Probe, also a CodecProbe. Listing another class in that place would make this cast
  // wrong without any error from the compiler.
  const auto& second = static_cast<const CodecProbe&>(*probe_object.components()[1]);
  EXPECT_FALSE(second.enabled());
  // An explicit null is a valid value for a reference and for an audio clip. Both must read as
  // none, not as an unresolved path or a clip of the wrong type.
  EXPECT_TRUE(second.door.is_none());
  EXPECT_TRUE(second.sound.is_none());
}

// Opens two scenes one after the other in the same world. The first sets its own gravity and the
// second says nothing, which shows that the setting belongs to the scene and does not stay behind
// in the world.
TEST_F(SceneLoaderTest, TheScenesGravityPullsItsBodiesAndTheNextSceneFallsBackToTheDefault) {
  support::WorldFixture f;
  // The settings text goes between "format" and "objects" and has to bring its own trailing comma.
  // An empty string then leaves the "physics" key out altogether and the text is still valid JSON.
  const auto falling_stone = [](const std::string& settings) {
    return R"({"format": 1, )" + settings + R"( "objects": [
      {"name": "Stone", "components": [{"class": "Rigidbody"}, {"class": "SphereCollider"}]}]})";
  };
  f.open(falling_stone(R"("physics": {"gravity": [0, -49, 0]},)"));
  EXPECT_EQ(f.world().physics().gravity(), Vec3(0, -49, 0));
  // The gravity value alone would not show that the simulation uses it, so the stone is left to
  // fall. It has no position in the scene, and the expected height of -6.125, that is -0.5 * 49 *
  // 0.25, assumes that it starts at height 0.
  f.world().step_seconds(0.5);
  // Half a second of free fall: about 6.1 units at 49 units/s², 1.2 at 9.81.
  EXPECT_NEAR(f.object("Stone").transform().position().y, -0.5f * 49 * 0.25f, 0.5f);
  // Opening the second scene replaces the first, so the next lookup of "Stone" finds a new stone
  // that starts its fall afresh. Had the old one been kept, it would already be some 6 units down.
  f.open(falling_stone(""));
  EXPECT_EQ(f.world().physics().gravity(), Vec3(0, -9.81f, 0));
  f.world().step_seconds(0.5);
  // The expected drop is about 1.23 units with a tolerance of 0.2. A stone still falling at 49
  // units/s² would have dropped about 6.1 units, so the old gravity cannot pass this check by
  // accident.
  EXPECT_NEAR(f.object("Stone").transform().position().y, -0.5f * 9.81f * 0.25f, 0.2f);
}

// Checks enum names, nested material settings and scene lighting in a valid scene, then that a
// scene without lighting goes back to the default. It ends with mistakes inside a MeshRenderer's
// fields, whose pointers must lead to the nested key itself.
TEST_F(SceneLoaderTest, ReadsWhatIsDrawnAndTheScenesLighting) {
  support::WorldFixture f;
  f.open(R"({"format": 1,
    "lighting": {"ambient": [0.1, 0.1, 0.2, 1], "fog": true, "fogColor": [0, 0, 0.1, 1], "fogStart": 2, "fogEnd": 12},
    "objects": [
      {"name": "Pillar", "components": [{"class": "MeshRenderer", "fields": {"shape": "cylinder", "size": [0.4, 3, 0.4],
        "center": [0, 1.5, 0], "material": {"color": [0.5, 0.4, 0.3, 1], "texture": "stone"}}}]},
      {"name": "Torch", "components": [{"class": "Light", "fields": {"type": "spot", "intensity": 2, "spotAngle": 45}}]},
      {"name": "Plain", "components": [{"class": "MeshRenderer"}, {"class": "Light"}]}]})");
  // This reference is used only for the first scene. After the second scene is opened the test
  // asks the world for its lighting again and does not rely on what the reference shows by then.
  const platform::SceneLighting& lighting = f.world().lighting();
  EXPECT_EQ(lighting.ambient, platform::Color(0.1f, 0.1f, 0.2f, 1));
  EXPECT_TRUE(lighting.fog);
  EXPECT_EQ(lighting.fogEnd, 12.0f);
  const auto& pillar = f.component<platform::MeshRenderer>("Pillar");
  EXPECT_EQ(pillar.shape, platform::PrimitiveShape::cylinder);
  EXPECT_EQ(pillar.size, Vec3(0.4f, 3, 0.4f));
  EXPECT_EQ(pillar.material.texture, "stone");
  EXPECT_EQ(pillar.material.emission, platform::Color(0, 0, 0, 1));  // unsaid keys keep their defaults
  EXPECT_EQ(f.component<platform::Light>("Torch").type, platform::LightType::spot);
  // Plain gives its components no "fields" at all, so it shows the defaults: a point light and a
  // box. Torch and Pillar choose other values, spot and cylinder, and so prove that the text was
  // read and not just the default kept.
  EXPECT_EQ(f.component<platform::Light>("Plain").type, platform::LightType::point);
  EXPECT_EQ(f.component<platform::MeshRenderer>("Plain").shape, platform::PrimitiveShape::box);
  // A scene without lighting has the default, not the last scene's.
  f.open(R"({"format": 1, "objects": []})");
  EXPECT_EQ(f.world().lighting(), platform::SceneLighting{});

  // One wrong "fields" value per row. The pointer is relative to that value and the loop puts the
  // common front part before it: "/shape" becomes "/objects/0/components/0/fields/shape". The
  // problem need only be the beginning of the reported text.
  struct Bad {
    const char* fields;
    const char* pointer;
    const char* problem;
  } const bad[] = {
      {R"({"shape": "cone"})", "/shape",
       "expected a shape (box, sphere, capsule, cylinder, quad), found the string \"cone\""},
      {R"({"material": {"colour": [1, 1, 1, 1]}})", "/material/colour", "unknown material key 'colour'"},
      {R"({"material": {"emission": [1, 1]}})", "/material/emission", "expected an array of 4 numbers"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.fields);
    // The row's text is spliced in as the value of "fields" of a single MeshRenderer, so the rest
    // of the scene is valid and the mistake in the row is the only thing to refuse.
    const auto result = runtime::parse_scene(
        std::string(R"({"format": 1, "objects": [{"name": "A", "components": [{"class": "MeshRenderer", "fields": )") +
            b.fields + "}]}]}",
        "bad.json");
    // Fatal on purpose: the lines below read errors[0], which may not exist if the text was
    // accepted.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.errors[0].pointer, std::string("/objects/0/components/0/fields") + b.pointer);
    // rfind with a start position of 0 can match only at the very beginning, so a result of 0
    // means "starts with". The whole problem is printed on failure, because the comparison itself
    // would show no more than two numbers.
    EXPECT_EQ(result.errors[0].problem.rfind(b.problem, 0), 0u) << result.errors[0].problem;
  }
}

// Reads the fields from text, writes each one back through the registry and compares it with the
// JSON it came from. Going through info->fields() means that a newly registered field is covered
// without a change to this test.
TEST_F(SceneLoaderTest, WrittenFieldsReadBackTheSame) {
  support::WorldFixture f;
  f.open(every_kind);
  const auto& p = f.component<CodecProbe>("Probe");
  const platform::ClassInfo* info = platform::registry().find("CodecProbe");
  ASSERT_NE(info, nullptr);
  // The expected values come from the scene text itself, parsed without the loader. The indices
  // pick the first component of the first object, so Probe must stay first in every_kind, and its
  // "fields" must name every registered field: a const json object may only be indexed by a key it
  // holds.
  const auto fields = nlohmann::json::parse(every_kind)["objects"][0]["components"][0]["fields"];
  for (const platform::FieldInfo& field : info->fields()) {
    const nlohmann::json written = field.write(p);
    // turn is read from angles into a quaternion and written back as angles, and that trip is not
    // exact. The y angle may therefore differ from 90 by up to 0.001 degrees, and the x angle as
    // much from 0.
    if (field.name == "turn") {
      ASSERT_TRUE(written.is_array());
      EXPECT_NEAR(written[1].get<float>(), 90.0f, 1e-3f);
      EXPECT_NEAR(written[0].get<float>(), 0.0f, 1e-3f);
      continue;
    }
    // Whole JSON values are compared, so references must be written as paths again and bindings
    // with the same keys: the null argument of the last Focus has to be kept, and Open must get no
    // "arg". Numbers compare by value, so a written 1.0 equals the 1 in the text.
    EXPECT_EQ(written, fields[field.name]) << field.name;
  }
}

// One mistaken scene text and the single error it must give. The name becomes the last part of the
// test's name, so it has to be unique in the list and made of letters and digits.
struct ErrorCase {
  const char* name;
  const char* text;
  // Counted from 1. A 0 means that the error has no line, as for a document that is not an object,
  // and the message must then leave the line out.
  int line;
  // A JSON pointer to the offending value, or to the key if that is what is wrong. An empty string
  // stands for the whole document. Inside a key "~" is written "~0" and "/" is written "~1", so
  // the key "a/b~c" appears as "a~1b~0c".
  const char* pointer;
  const char* problem;  // the problem starts with this
};
// GoogleTest finds this function through the namespace of ErrorCase and uses it to print the
// parameter. Without it a failure would show the bytes of the struct instead of the name of the
// case.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SceneErrorTest : public ::testing::TestWithParam<ErrorCase> {
 protected:
  // No WorldFixture is built in this suite, so the built-in classes are registered here directly.
  // Cases that use classes such as Animator need them: otherwise the text would be refused for an
  // unknown class before the mistake under test was reached.
  void SetUp() override {
    platform::register_builtin_components();
    support::WorldFixture::register_class<CodecProbe>("CodecProbe");
  }
};

// Parses from memory, with a file name that serves only as a label for the errors; no such file is
// needed. Each part of the error is checked on its own, and then the message that joins them.
TEST_P(SceneErrorTest, ReportsFileLinePointerAndProblem) {
  const ErrorCase& c = GetParam();
  const runtime::SceneLoadResult result = runtime::parse_scene(c.text, "content/scenes/bad.json");
  ASSERT_FALSE(result.ok());
  // One mistake must give exactly one error. A follow-on error caused by the first would fail the
  // case, even if the first were right.
  ASSERT_EQ(result.errors.size(), 1u);
  const runtime::SceneError& e = result.errors[0];
  EXPECT_EQ(e.file, "content/scenes/bad.json");
  EXPECT_EQ(e.line, c.line);
  EXPECT_EQ(e.pointer, c.pointer);
  EXPECT_EQ(e.problem.rfind(c.problem, 0), 0u) << e.problem;
  std::string expected_message = "content/scenes/bad.json";
  // The message has the form "file:line: pointer: problem", with absent parts left out. For a text
  // that holds [1, 2] there is neither line nor pointer, which gives "content/scenes/bad.json: a
  // scene file holds a JSON object" and whatever follows in the problem.
  if (c.line > 0) expected_message += ":" + std::to_string(c.line);
  expected_message += ": ";
  if (*c.pointer != '\0') expected_message += std::string(c.pointer) + ": ";
  // The full reported problem is used here, since the one in the case may be only its beginning.
  // What this comparison tests is how the parts are joined, not the wording, which has been
  // checked above.
  expected_message += e.problem;
  EXPECT_EQ(e.message(), expected_message);
  EXPECT_EQ(result.error_text(), expected_message);
}

// Line 1 of every text is the one with its opening brace.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, SceneErrorTest,
    ::testing::Values(
        ErrorCase{"UnknownClass", R"({"format": 1, "objects": [
  {"name": "Hall",
   "components": [{"class": "Ghost"}]}
]})",
                  3, "/objects/0/components/0/class",
                  "unknown class 'Ghost'; classes are registered in src/<folder>/<folder>_components.cpp "
                  "(`haunted classes` lists them)"},
        ErrorCase{"UnknownClassNearARegisteredOne", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "codecProbes"}]}]})",
                  2, "/objects/0/components/0/class",
                  "unknown class 'codecProbes'; did you mean 'CodecProbe' (registered in "
                  "tests/runtime/scene_loader_test.cpp)?"},
        ErrorCase{"LightingUnknownKey", R"({"format": 1, "objects": [],
  "lighting": {"ambient": [0, 0, 0, 1], "fogDensity": 0.1}})",
                  2, "/lighting/fogDensity", "unknown lighting key 'fogDensity'"},
        ErrorCase{"LightingBadColour", R"({"format": 1, "objects": [],
  "lighting": {"ambient": [0, 0, 0]}})",
                  2, "/lighting/ambient", "expected an array of 4 numbers"},
        ErrorCase{"LightingFogEndingBeforeItStarts", R"({"format": 1, "objects": [],
  "lighting": {"fog": true, "fogStart": 10, "fogEnd": 10}})",
                  2, "/lighting/fogEnd", "fogEnd must lie beyond fogStart"},
        ErrorCase{"LightingNotAnObject", R"({"format": 1, "objects": [],
  "lighting": true})",
                  2, "/lighting", "expected an object of lighting settings, found the bool"},
        ErrorCase{"PhysicsUnknownKey", R"({"format": 1, "objects": [],
  "physics": {"gravity": [0, -49, 0], "drag": 0.1}})",
                  2, "/physics/drag", "unknown physics key 'drag'"},
        ErrorCase{"PhysicsShortGravity", R"({"format": 1, "objects": [],
  "physics": {"gravity": [0, -49]}})",
                  2, "/physics/gravity", "expected an array of 3 numbers"},
        ErrorCase{"PhysicsGravityNotANumber", R"({"format": 1, "objects": [],
  "physics": {"gravity": [0, "down", 0]}})",
                  2, "/physics/gravity/1", "expected a number, found the string \"down\""},
        ErrorCase{"PhysicsGravityOutOfRange", R"({"format": 1, "objects": [],
  "physics": {"gravity": [0, -1e300, 0]}})",
                  2, "/physics/gravity/1", "expected a number, found -1e+300, which is out of range"},
        ErrorCase{"PhysicsNotAnObject", R"({"format": 1, "objects": [],
  "physics": [0, -49, 0]})",
                  2, "/physics", "expected an object of physics settings, found an array"},
        ErrorCase{"NavigationNotAnObject", R"({"format": 1, "objects": [],
  "navigation": 1})",
                  2, "/navigation", "expected an object of navigation settings, found the int 1"},
        ErrorCase{"NavigationUnknownKey", R"({"format": 1, "objects": [],
  "navigation": {"agentRadius": 1, "agentWidth": 2}})",
                  2, "/navigation/agentWidth", "unknown navigation key 'agentWidth'"},
        ErrorCase{"NavigationNotANumber", R"({"format": 1, "objects": [],
  "navigation": {"agentHeight": "tall"}})",
                  2, "/navigation/agentHeight", "expected a number, found the string \"tall\""},
        // A cell of no size would divide every length by zero in the bake.
        ErrorCase{"NavigationZeroCell", R"({"format": 1, "objects": [],
  "navigation": {"cellSize": 0}})",
                  2, "/navigation/cellSize", "cellSize must lie from 0.001 to 10000 units, found 0"},
        ErrorCase{"NavigationNegativeRadius", R"({"format": 1, "objects": [],
  "navigation": {"agentRadius": -1}})",
                  2, "/navigation/agentRadius", "agentRadius must lie from 0 to 10000 units, found -1"},
        ErrorCase{"NavigationSlopeBeyondUpright", R"({"format": 1, "objects": [],
  "navigation": {"agentMaxSlope": 91}})",
                  2, "/navigation/agentMaxSlope", "agentMaxSlope must lie from 0 to 90 degrees, found 91"},
        ErrorCase{"NavigationHugeLength", R"({"format": 1, "objects": [],
  "navigation": {"agentHeight": 1e30}})",
                  2, "/navigation/agentHeight", "agentHeight must lie from 0.001 to 10000 units, found 1e+30"},
        ErrorCase{"UnknownField", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {
    "count": 1,
    "colour": [1, 1, 1, 1]}}]}
]})",
                  4, "/objects/0/components/0/fields/colour", "unknown field 'colour' of class CodecProbe"},
        ErrorCase{"UnknownFieldNearARegisteredOne", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {"Count": 1}}]}]})",
                  2, "/objects/0/components/0/fields/Count",
                  "unknown field 'Count' of class CodecProbe; did you mean 'count'?"},
        ErrorCase{"WrongType", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {
    "flag": true,
    "count": "seven"}}]}
]})",
                  4, "/objects/0/components/0/fields/count", "expected an int, found the string \"seven\""},
        ErrorCase{"LongValuesAreNotQuoted", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {
    "count": "seven, or perhaps eight, it depends on the night"}}]}
]})",
                  3, "/objects/0/components/0/fields/count", "expected an int, found a string"},
        ErrorCase{"FractionForAnInt", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {"count": 1.5}}]}]})",
                  2, "/objects/0/components/0/fields/count", "expected an int, found the number 1.5"},
        ErrorCase{"IntOutOfRange", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {
    "count": 3000000000}}]}
]})",
                  3, "/objects/0/components/0/fields/count",
                  "expected an int, found 3000000000, which is out of range"},
        ErrorCase{"IntArgumentOutOfRange", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {"onUse": [
    {"target": "Hall", "component": "CodecProbe", "operation": "SetCount", "arg": -3000000000}]}}]}
]})",
                  3, "/objects/0/components/0/fields/onUse/0/arg", "expected an int argument"},
        ErrorCase{"WrongTypeInAnArray", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {
    "counts": [1,
               2.5]}}]}
]})",
                  4, "/objects/0/components/0/fields/counts/1", "expected an int, found the number 2.5"},
        ErrorCase{"ShortVector", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {

    "offset": [1, 2]}}]}
]})",
                  4, "/objects/0/components/0/fields/offset", "expected an array of 3 numbers"},
        ErrorCase{"UnresolvedReference", R"({"format": 1, "objects": [
  {"name": "House", "children": [{"name": "Door"}]},
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {
    "door": "House/Window"}}]}
]})",
                  4, "/objects/1/components/0/fields/door", "unresolved reference: no object at path 'House/Window'"},
        ErrorCase{"UnresolvedReferenceInAnArray", R"({"format": 1, "objects": [
  {"name": "House"},
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {
    "doors": ["House",
              "Cellar"]}}]}
]})",
                  5, "/objects/1/components/0/fields/doors/1", "unresolved reference: no object at path 'Cellar'"},
        ErrorCase{"ComponentMissingOnTarget", R"({"format": 1, "objects": [
  {"name": "House"},
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {
    "peer": "House"}}]}
]})",
                  4, "/objects/1/components/0/fields/peer", "object 'House' has no CodecProbe component"},
        ErrorCase{"BindingToUnknownOperation", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {"onUse": [
    {"target": "Hall", "component": "CodecProbe",
     "operation": "Close"}]}}]}
]})",
                  4, "/objects/0/components/0/fields/onUse/0/operation", "class CodecProbe has no operation 'Close'"},
        ErrorCase{"BindingToAnOperationNearARegisteredOne", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {"onUse": [
    {"target": "Hall", "component": "CodecProbe", "operation": "SetCont"}]}}]}
]})",
                  3, "/objects/0/components/0/fields/onUse/0/operation",
                  "class CodecProbe has no operation 'SetCont'; did you mean 'SetCount'?"},
        ErrorCase{"BindingArgumentOfTheWrongKind", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {"onUse": [
    {"target": "Hall", "component": "CodecProbe", "operation": "SetCount",
     "arg": "twelve"}]}}]}
]})",
                  4, "/objects/0/components/0/fields/onUse/0/arg",
                  "expected an int argument, found the string \"twelve\""},
        ErrorCase{"BindingArgumentForAnOperationWithout", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {"onUse": [
    {"target": "Hall", "component": "CodecProbe", "operation": "Open", "arg": 1}]}}]}
]})",
                  3, "/objects/0/components/0/fields/onUse/0/arg", "the operation takes no argument"},
        ErrorCase{"BindingToAnUnresolvedTarget", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {"onUse": [
    {"target": "Attic", "component": "CodecProbe", "operation": "Open"}]}}]}
]})",
                  3, "/objects/0/components/0/fields/onUse/0/target", "unresolved reference"},
        ErrorCase{"BindingToAMissingComponent", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {"onUse": [
    {"target": "Hall", "component": "Text", "operation": "Open"}]}}]}
]})",
                  3, "/objects/0/components/0/fields/onUse/0/component", "object 'Hall' has no Text component"},
        ErrorCase{"UnknownBindingKey", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {"onUse": [
    {"target": "Hall", "component": "CodecProbe", "operation": "Open", "argument": 1}]}}]}
]})",
                  3, "/objects/0/components/0/fields/onUse/0/argument", "unknown binding key 'argument'"},
        ErrorCase{"UnknownAudioClipKey", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {"sound": {"name": "creak", "length": 1,
    "volume": 0.5}}}]}
]})",
                  3, "/objects/0/components/0/fields/sound/volume", "unknown audio clip key 'volume'"},
        ErrorCase{"DuplicateSiblingName", R"({"format": 1, "objects": [
  {"name": "House", "children": [
    {"name": "Door"},
    {"name": "Door"}]}
]})",
                  4, "/objects/0/children/1/name", "duplicate sibling name 'Door'"},
        ErrorCase{"DuplicateRootName", R"({"format": 1, "objects": [
  {"name": "House"},
  {"name": "House"}
]})",
                  3, "/objects/1/name", "duplicate sibling name 'House'"},
        ErrorCase{"SlashInAName", R"({"format": 1, "objects": [
  {"name": "Up/Down"}]})",
                  2, "/objects/0/name", "an object name cannot contain '/'"},
        ErrorCase{"ObjectWithoutName", R"({"format": 1, "objects": [
  {"tag": "Player"}]})",
                  2, "/objects/0/name", "an object needs a non-empty string name"},
        ErrorCase{"MissingComma", R"({"format": 1, "objects": [
  {"name": "Hall"}
  {"name": "Attic"}
]})",
                  3, "/objects", "not valid JSON"},
        ErrorCase{"UnterminatedString", R"({"format": 1, "objects": [
  {"name": "Hall"},

  {"name": "Attic}
]})",
                  4, "/objects/1/name", "not valid JSON"},
        ErrorCase{"NumberTooLarge", R"({"format": 1, "objects": [
  {"name": "Hall", "position": [1e400, 0, 0]}]})",
                  2, "/objects/0/position", "not valid JSON"},
        ErrorCase{"TrailingComma", R"({"format": 1,
  "objects": [],
})",
                  3, "", "not valid JSON"},
        ErrorCase{"NotAnObject", R"([1, 2])", 0, "", "a scene file holds a JSON object"},
        ErrorCase{"UnknownSceneKey", R"({"format": 1,
  "objets": []})",
                  2, "/objets", "unknown scene key 'objets'; did you mean 'objects'?"},
        ErrorCase{"UnknownObjectKey", R"({"format": 1, "objects": [
  {"name": "Hall",
   "colour": "red"}]})",
                  3, "/objects/0/colour", "unknown object key 'colour'"},
        ErrorCase{"UnknownComponentKey", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [
    {"class": "CodecProbe", "enable": false}]}]})",
                  3, "/objects/0/components/0/enable", "unknown component key 'enable'; did you mean 'enabled'?"},
        ErrorCase{"WrongFormatVersion", R"({"objects": [],
  "format": 2})",
                  2, "/format", "unsupported format version 2 (this build reads 1)"},
        ErrorCase{"FormatVersionThatWouldWrapToOne", R"({"objects": [],
  "format": 4294967297})",
                  2, "/format", "unsupported format version 4294967297"},
        ErrorCase{"MissingFormatVersion", R"({"objects": []})", 1, "/format",
                  "a scene needs an integer format version"},
        ErrorCase{"ObjectsNotAnArray", R"({"format": 1,
  "objects": {}})",
                  2, "/objects", "a scene needs an array of objects"},
        ErrorCase{"PositionElementNotANumber", R"({"format": 1, "objects": [
  {"name": "Hall",
   "position": [0, "up", 0]}]})",
                  3, "/objects/0/position/1", "expected a number, found the string \"up\""},
        ErrorCase{"ShortPosition", R"({"format": 1, "objects": [
  {"name": "Hall",
   "position": [0, 1]}]})",
                  3, "/objects/0/position", "expected an array of 3 numbers"},
        ErrorCase{"RotationNotAnArray", R"({"format": 1, "objects": [
  {"name": "Hall", "position": [0, 0, 0],
   "rotation": 90}]})",
                  3, "/objects/0/rotation", "expected an array of 3 numbers"},
        ErrorCase{"ActiveNotABool", R"({"format": 1, "objects": [
  {"name": "Hall",
   "active": "yes"}]})",
                  3, "/objects/0/active", "expected a bool"},
        ErrorCase{"TagNotAString", R"({"format": 1, "objects": [
  {"name": "Hall",
   "tag": 3}]})",
                  3, "/objects/0/tag", "expected a string, found the int 3"},
        ErrorCase{"DuplicateKeyPointsAtTheSecond", R"({"format": 1, "objects": [
  {"name": "Hall",
   "tag": "Player",
   "tag": "Enemy"}]})",
                  4, "/objects/0/tag", "duplicate key 'tag'"},
        ErrorCase{"DuplicateFieldName", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {
    "count": 1,
    "count": 2}}]}]})",
                  4, "/objects/0/components/0/fields/count", "duplicate key 'count'"},
        ErrorCase{"ByteOrderMarkKeepsLines",
                  "\xef\xbb\xbf{\"format\": 1, \"objects\": [\n"
                  "  {\"name\": \"Hall\",\n"
                  "   \"colour\": \"red\"}]}",
                  3, "/objects/0/colour", "unknown object key 'colour'"},
        ErrorCase{"FloatOutOfRange", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {
    "speed": -1e39}}]}]})",
                  3, "/objects/0/components/0/fields/speed", "expected a number, found -1e+39, which is out of range"},
        ErrorCase{"VectorElementOutOfRange", R"({"format": 1, "objects": [
  {"name": "Hall",
   "position": [0, 1e300, 0]}]})",
                  3, "/objects/0/position/1", "expected a number, found 1e+300, which is out of range"},
        ErrorCase{"NumberArgumentOutOfRange", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {"onUse": [
    {"target": "Hall", "component": "CodecProbe", "operation": "SetSpeed", "arg": 1e300}]}}]}]})",
                  3, "/objects/0/components/0/fields/onUse/0/arg", "expected a number, found 1e+300"},
        ErrorCase{"AudioClipLengthOutOfRange", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "CodecProbe", "fields": {
    "sound": {"name": "creak", "length": 1e39}}}]}]})",
                  3, "/objects/0/components/0/fields/sound/length", "expected a number, found 1e+39"},
        ErrorCase{"AnimatorIntOutOfRange", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "Animator", "fields": {"parameters": {
    "steps": 3000000000}}}]}]})",
                  3, "/objects/0/components/0/fields/parameters/steps",
                  "expected an int, found 3000000000, which is out of range"},
        ErrorCase{"AnimatorFloatOutOfRange", R"({"format": 1, "objects": [
  {"name": "Hall", "components": [{"class": "Animator", "fields": {"parameters": {
    "speed": 1e39}}}]}]})",
                  3, "/objects/0/components/0/fields/parameters/speed", "expected a number, found 1e+39"},
        ErrorCase{"EscapedKey", R"({"format": 1, "objects": [
  {"name": "Hall",
   "a/b~c": 1}]})",
                  3, "/objects/0/a~1b~0c", "unknown object key 'a/b~c'"},
        // The line finder runs over text the parser never reached; these
        // once sent it round for ever at the stray bracket.
        ErrorCase{"DuplicateOfAKeyWrittenWithAnEscape", R"({"\u0061":1,"a"])", 1, "/a", "duplicate key 'a'"},
        ErrorCase{"DuplicateBeforeAnUnclosedArray", R"({"\u0061":1,"a":[})", 1, "/a", "duplicate key 'a'"},
        ErrorCase{"DuplicateOfAKeyWrittenWithEscapesGivesTheLineOfTheSecond", R"({"format": 1, "objects": [
  {"name": "Hall",
   "\u0074a\u0067": "Player",
   "tag": "Enemy"}]})",
                  4, "/objects/0/tag", "duplicate key 'tag'"}),
    [](const ::testing::TestParamInfo<ErrorCase>& p) { return std::string(p.param.name); });

// Cut anywhere, a text still gives each pointer its true line or none: the
// finder decodes keys as the parser does, stops at what it cannot read and
// always moves on.
TEST(LineOfPointer, TruncatedTextGivesTheTrueLineOrNone) {
  const std::string text =
      "{\"format\": 1,\n"
      " \"obj\\u0065cts\": [\n"
      "  {\"name\": \"A \\\"quoted\\\" \\ud83d\\ude00\",\n"
      "   \"children\": [{\"name\": \"B\"},\n"
      "                {\"name\": \"C\", \"tag\": [1, {\"x\": -2.5e3}]}]},\n"
      "  {\"name\": \"D\",\n"
      "   \"name\": \"E\"}]}";
  // The occurrence tells which of several equal keys is meant, counted from 1. "/objects/1/name"
  // with occurrence 2 is the second "name" of the second root, so its line is 7 and not 6.
  const struct {
    const char* pointer;
    int occurrence;
    int line;
  } cases[] = {
      {"/format", 1, 1},    {"/objects", 1, 2},        {"/objects/0", 1, 3}, {"/objects/0/children/1/tag/1/x", 1, 5},
      {"/objects/1", 1, 6}, {"/objects/1/name", 2, 7},
  };
  for (const auto& c : cases) {
    // The uncut text must give the exact line first. The looser check on cut texts means nothing
    // if this one fails, so the test stops here.
    ASSERT_EQ(runtime::line_of_pointer(text, c.pointer, c.occurrence), c.line) << c.pointer;
    // A cut text may lose the value, and then gives the line of an ancestor
    // (the document's for none); it never moves a line.
    std::vector<int> allowed = {0, 1, c.line};
    const std::string pointer = c.pointer;
    // Collects the lines of all ancestors by cutting the pointer before each slash but the first.
    // "/objects/1/name" adds the lines of "/objects" and "/objects/1", which are 2 and 6. The
    // search starts at 1 because the slash at 0 would give the empty pointer, whose answers 0 and
    // 1 are in the list already.
    for (std::size_t slash = pointer.find('/', 1); slash != std::string::npos; slash = pointer.find('/', slash + 1)) {
      allowed.push_back(runtime::line_of_pointer(text, pointer.substr(0, slash)));
    }
    // Tries every proper prefix, from the empty text to the one that lacks only its last
    // character, so cuts fall inside escapes, numbers and keys too. The view shares the buffer of
    // the full text, so no zero byte marks its end: the finder has to keep to the length it is
    // given.
    for (std::size_t n = 0; n < text.size(); ++n) {
      const int line = runtime::line_of_pointer(std::string_view(text).substr(0, n), c.pointer, c.occurrence);
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), line), allowed.end())
          << c.pointer << " cut at " << n << " gave line " << line;
    }
  }
  for (const char* odd : {"]", "}", "{]", "{\"a\"]", "{\"a\":1]", "[}", "{\"a\":[}", "\"\\u00", "{\"\\x\":1}",
                          "{\"a\": tru", "{\"a\": 1 2}"}) {
    // Each of these texts is a single line, so only 0 and 1 can be right. The other half of the
    // check is that the call returns at all, since a finder that did not move on at a stray
    // bracket would hang the test here.
    EXPECT_LE(runtime::line_of_pointer(odd, "/a/0"), 1) << odd;
  }
}

// A scene name has to be a plain name, not a path. Both the predicate and load_scene are checked,
// so a loader that no longer asked the predicate would fail here too.
TEST_F(SceneLoaderTest, SceneNamesThatLeaveTheContentFolderAreRefused) {
  // One character more than the longest accepted name. Together with the name of 128 characters
  // below it fixes the limit from both sides.
  const std::string too_long(129, 'a');
  for (const char* name : {"../secrets", "scenes/../../x", "/etc/passwd", "a/b", "..", ".hidden", "C:\\x", "", " Menu",
                           too_long.c_str()}) {
    EXPECT_FALSE(runtime::is_safe_scene_name(name)) << name;
    // The content folder does not exist, so nothing could be read from it in any case. The
    // expected problem is still the refused name and not a missing file, which shows that the name
    // is judged before the disk is asked.
    const runtime::SceneLoadResult result = runtime::load_scene("/nonexistent", name);
    ASSERT_FALSE(result.ok()) << name;
    ASSERT_EQ(result.errors.size(), 1u);
    // No path is built from a refused name, so the error gives the name as it was passed in place
    // of a file. Compare FileErrorsNameTheFileOnDisk, where accepted names are reported with their
    // full path.
    EXPECT_EQ(result.errors[0].file, name);
    EXPECT_EQ(result.errors[0].problem.rfind("refused scene name '" + std::string(name) + "'", 0), 0u)
        << result.errors[0].problem;
  }
  const std::string longest(128, 'a');
  // Inner and trailing spaces are allowed, as in "Level 1" and "Menu ", while the leading space of
  // " Menu" is refused above. A lone "-" is accepted too.
  for (const char* name : {"Level 1", "main_menu", "Game-Over", "splash", "-", "Menu ", longest.c_str()})
    EXPECT_TRUE(runtime::is_safe_scene_name(name)) << name;
}

// Covers the same errors as seen through files: load_scene returns them to its caller, while
// World::open_scene logs them and leaves the current scene as it was.
TEST_F(SceneLoaderTest, FileErrorsNameTheFileOnDisk) {
  support::WorldFixture f;
  f.write_scene("broken",
                "{\"format\": 1, \"objects\": [\n  {\"name\": \"Hall\", \"components\": [{\"class\": \"Nope\"}]}]}");
  const auto scenes_dir = f.world().content_dir() / "scenes";
  const runtime::SceneLoadResult broken = runtime::load_scene(f.world().content_dir(), "broken");
  ASSERT_EQ(broken.errors.size(), 1u);
  EXPECT_EQ(broken.errors[0].message(),
            (scenes_dir / "broken.json").string() +
                ":2: /objects/0/components/0/class: unknown class 'Nope'; classes are registered in "
                "src/<folder>/<folder>_components.cpp (`haunted classes` lists them)");
  const runtime::SceneLoadResult missing = runtime::load_scene(f.world().content_dir(), "absent");
  ASSERT_EQ(missing.errors.size(), 1u);
  // A missing file has no line and no pointer to give, so the message is just the path and the
  // problem. The path has the folder "scenes" and the extension ".json" added to the name.
  EXPECT_EQ(missing.errors[0].message(), (scenes_dir / "absent.json").string() + ": no such scene file");

  // The world logs the refusal and keeps what it had.
  f.open(R"({"format": 1, "name": "before", "objects": []})");
  EXPECT_FALSE(f.world().open_scene("broken"));
  // The name "before" comes from the "name" key of the scene opened last. If the world had cleared
  // its state before finding the file to be broken, this would no longer hold.
  EXPECT_EQ(f.world().current_scene(), "before");
  // The searched text ends after the line number, so the wording of the problem may change without
  // touching this check. The count of 1 also shows that load_scene, which met the same file
  // earlier in this test, added no such line to the log.
  EXPECT_EQ(f.log_count("scene load refused: " + (scenes_dir / "broken.json").string() + ":2:"), 1u);

  // A file without a name takes the scene name it was loaded by.
  f.write_scene("plain", R"({"format": 1, "objects": []})");
  EXPECT_TRUE(f.world().open_scene("plain"));
  EXPECT_EQ(f.world().current_scene(), "plain");
}

TEST_F(SceneLoaderTest, AFileRewrittenBetweenLoadsIsReadAsItNowIs) {
  // Loads of the same file in one process, each after rewriting it: every
  // load builds what the file says at that moment, a refusal included, and
  // objects changed after one load are not what the next load builds.
  support::WorldFixture f;
  const auto dir = f.world().content_dir();
  struct Row {
    const char* text;
    // The name of the only root that the text should give, or null if the text must be refused.
    const char* root;  // the one root's name; nullptr: refused
  };
  // The order of the rows matters. "Hall" to "Hull" changes the text but not its length, so a
  // check by size alone would miss it. The refused row comes between valid ones, so neither the
  // earlier success nor the failure may carry over. The last two rows are equal, which is where a
  // kept result would be the easiest to mistake for a fresh one.
  const Row rows[] = {
      {R"({"format": 1, "objects": [{"name": "Hall"}]})", "Hall"},
      {R"({"format": 1, "objects": [{"name": "Hull"}]})", "Hull"},  // the same length
      {R"({"format": 1, "objects": [{"name": "Hull"})", nullptr},
      {R"({"format": 1, "objects": [{"name": "Hall"}]})", "Hall"},
      {R"({"format": 1, "objects": [{"name": "Hall"}]})", "Hall"},  // unchanged
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    f.write_scene("rewritten", row.text);
    runtime::SceneLoadResult loaded = runtime::load_scene(dir, "rewritten");
    // A refused row has no roots to look at, so the loop moves on. The next row then shows that a
    // good file loads again after a broken one.
    if (row.root == nullptr) {
      EXPECT_FALSE(loaded.ok());
      continue;
    }
    ASSERT_TRUE(loaded.ok()) << loaded.error_text();
    ASSERT_EQ(loaded.scene->roots.size(), 1u);
    EXPECT_EQ(loaded.scene->roots[0]->name(), row.root);
    // No text in the table gives its root a child, so a count other than 0 means that the "Added"
    // child of an earlier row has come back with this load.
    EXPECT_EQ(loaded.scene->roots[0]->child_count(), 0u);
    // Changes the loaded objects on purpose. If the loader handed out the same objects again for
    // an unchanged file, the last row would find this child and fail the count above.
    loaded.scene->roots[0]->create_child("Added");
  }
}

TEST_F(SceneLoaderTest, TheExampleInTheFormatDocumentLoads) {
  // Not found from __FILE__: a compiler cache may hand the compiler a relative source path.
  const auto doc_path = std::filesystem::path(HAUNTED_DOCS_DIR) / "scene-format.md";
  std::ifstream in(doc_path);
  ASSERT_TRUE(in) << doc_path;
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function named doc instead of reading the file.
  const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Takes the first block fenced as json in the document, so an example placed before it would be
  // tested in its stead.
  const auto begin = doc.find("```json\n");
  ASSERT_NE(begin, std::string::npos);
  const auto end = doc.find("```", begin + 8);
  // The opening fence "```json" and its newline are 8 characters long. The example thus starts at
  // begin + 8, and the same 8 are taken off its length, which leaves out both fences.
  const std::string example = doc.substr(begin + 8, end - begin - 8);

  support::WorldFixture f;
  f.open(example, "Hallway.json");
  EXPECT_EQ(f.world().current_scene(), "Hallway");
  EXPECT_FALSE(f.object("Ghost").active_self());
  f.world().step();
  // The click is only queued here, so the step after it is needed before its effect can be
  // checked. The step before it lets the freshly opened scene run once without any input.
  f.world().queue_click(f.object("Canvas/Play"));
  f.world().step();
  // Proves that the example works and does not merely parse: the click on Canvas/Play must make
  // the AudioSource on Door play "creak" exactly once. Renaming any of these in the document means
  // changing this test as well.
  const auto& door = f.component<platform::AudioSource>("Door");
  EXPECT_EQ(door.play_count(), 1u);
  EXPECT_EQ(door.last_played().name, "creak");
}

// A file nested deeper than the limit is refused before anything recurses
// over it; one at the limit still loads.
TEST_F(SceneLoaderTest, NestingIsLimited) {
  // All depths below are worked out from the loader's own constant, so the cases stay at the edge
  // of the limit if it is changed.
  const int limit = runtime::max_scene_nesting;
  // The document, "objects" and the root take 3 levels; each child 2 more.
  auto children = [](int depth) {
    // Gives depth objects inside one another with a leaf at the bottom, so the deepest object lies
    // at level 3 + 2 * depth: with depth 1 that is 5. Equal names are no problem here, since each
    // "x" is the only child of its parent.
    std::string text = R"({"format": 1, "objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "x", "children": [)";
    text += R"({"name": "leaf"})";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
  };
  // A field's value: the document, "objects", the root, "components", the
  // component and "fields" take 6 levels.
  auto arrays = [](int depth) {
    // The arrays are the value of the field "title", which wants a string, so this text is refused
    // at any depth. What changes with the depth is the reason: the wrong type up to the limit, the
    // nesting beyond it.
    return R"({"format": 1, "objects": [{"name": "A", "components": [{"class": "CodecProbe", "fields": {"title": )" +
           std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']') +
           "}}]}]}";
  };
  // Holds the text as a std::string, since it is built while the test runs.
  struct Case {
    const char* name;
    std::string text;
    bool refused;
    std::string problem;  // starts with this
  };
  const std::string deeper = "nested deeper than " + std::to_string(limit) + " levels";
  // Children add two levels at a time, so (limit - 3) / 2 of them reach the limit or stop one
  // level short of it, depending on whether the limit is odd or even; one more goes past it either
  // way. Arrays add one level each, so limit - 6 of them end exactly at the limit and limit - 5
  // one beyond. The very deep cases would exhaust the stack if anything recursed before the check.
  for (const Case& c : {
           Case{"children at the limit", children((limit - 3) / 2), false, ""},
           Case{"children past the limit", children((limit - 3) / 2 + 1), true, deeper},
           Case{"children far past the limit", children(100000), true, deeper},
           Case{"arrays at the limit", arrays(limit - 6), true, "expected a string, found an array"},
           Case{"arrays past the limit", arrays(limit - 5), true, deeper},
           Case{"arrays far past the limit", arrays(1000000), true, deeper},
       }) {
    const runtime::SceneLoadResult result = runtime::parse_scene(c.text, "deep.json");
    // The error text is cut to 200 characters because the pointer in it grows with the nesting and
    // would flood the output.
    ASSERT_EQ(result.ok(), !c.refused) << c.name << ": " << result.error_text().substr(0, 200);
    if (!c.refused) continue;
    ASSERT_EQ(result.errors.size(), 1u) << c.name;
    EXPECT_EQ(result.errors[0].problem.rfind(c.problem, 0), 0u) << c.name << ": " << result.errors[0].problem;
    EXPECT_EQ(result.errors[0].line, 1) << c.name;
  }
  // The pointer names the container that went one level too deep.
  const runtime::SceneLoadResult result = runtime::parse_scene(arrays(limit - 5), "deep.json");
  ASSERT_FALSE(result.ok());
  std::string pointer = "/objects/0/components/0/fields/title";
  // The outermost array is "title" itself, at level 7, and each "/0" goes one level further in.
  // The first array past the limit is at level limit + 1, which takes limit - 6 steps. With a
  // limit of 10, say, the arrays fill levels 7 to 11 and the eleventh is reached by four steps.
  for (int i = 0; i < limit - 6; ++i) pointer += "/0";
  EXPECT_EQ(result.errors[0].pointer, pointer);
}

TEST_F(SceneLoaderTest, GarbageNeverCrashes) {
  // Truncations of a valid file, and a few odd inputs: every one is refused
  // or read, none throws.
  const std::string text = every_kind;
  // A step of 7 samples the cuts and so keeps the number of parses down. Every cut drops at least
  // the closing brace of the document, so each one must be refused, and the first, at 0, is the
  // empty text.
  for (std::size_t n = 0; n < text.size(); n += 7) {
    const runtime::SceneLoadResult result = runtime::parse_scene(text.substr(0, n), "cut.json");
    EXPECT_FALSE(result.ok()) << n;
    EXPECT_FALSE(result.errors.empty()) << n;
  }
  for (const char* odd :
       {"", "null", "\"scene\"", "{\"format\": 1e400}", "{\"format\": 1, \"objects\": [null]}",
        "{\"format\": 1, \"objects\": [{\"name\": \"A\", \"components\": [7]}]}",
        "{\"format\": 1, \"objects\": [{\"name\": \"A\", \"children\": {}}]}",
        "{\"format\": 1, \"objects\": [{\"name\": \"A\", \"components\": [{\"class\": \"CodecProbe\", "
        "\"fields\": []}]}]}",
        "{\"format\": 1, \"objects\": [{\"name\": \"A\", \"components\": [{\"class\": \"CodecProbe\", "
        "\"fields\": {\"onUse\": [{}]}}]}]}",
        "\xef\xbb\xbf{\"format\": 2, \"objects\": []}"}) {
    // Each of these must be refused and must say why. Some are not JSON at all, others are valid
    // JSON of the wrong shape at various depths, such as a number for a component or a binding
    // without keys. The last is well formed behind its byte order mark and fails for its format
    // version.
    const runtime::SceneLoadResult result = runtime::parse_scene(odd, "odd.json");
    EXPECT_FALSE(result.ok()) << odd;
    EXPECT_FALSE(result.errors.empty()) << odd;
  }
}

}  // namespace
