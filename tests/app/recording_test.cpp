// Recordings: the world hears each outside input once, the file reads back
// what was written and refuses what is not a whole recording, and a replay
// finds the first checkpoint that differs and names its object, component
// and field.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/recording.h"
#include "app/replay.h"
#include "app/run_recorder.h"
#include "app/state_hash.h"
#include "app/state_table.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "runtime/world.h"
#include "support/scene_json.h"
#include "support/scratch_dir.h"
#include "support/tool_run.h"
#include "support/world_fixture.h"

namespace {

using Kind = runtime::InputRecord::Kind;
namespace sj = support::scene_json;

// Walks by the "Horizontal" axis; sets a button of its own in its frame
// step, as the on-screen stick does, which no tap may hear.
class RecMover final : public platform::Component {
 public:
  // With the axis at 0.5 and a frame of 0.015 seconds, this moves the cube 0.5 * 2 * 0.015 = 0.015
  // along x each frame.
  float speed = 2;
  // The names given here are the ones a scene file sets under "fields" and a replay prints when a
  // value differs, as in "RecMover.speed", so renaming one also changes the messages the tests
  // below expect.
  static void describe(platform::ClassBuilder<RecMover>& c) {
    c.summary("Walks by the Horizontal axis (recording tests)");
    c.field("speed", &RecMover::speed);
    c.read_only("frames", &RecMover::frames_);
  }
  void on_frame() override {
    ++frames_;
    platform::input().set_button("Moving", platform::input().axis("Horizontal") != 0);
    platform::Vec3 p = transform().local_position();
    // Scaling by delta_time makes the position depend on the length of each frame as well as on
    // the axis, so a replay has to repeat both to end at the same place.
    p.x += platform::input().axis("Horizontal") * speed * platform::clock().delta_time();
    transform().set_local_position(p);
  }

 private:
  int frames_ = 0;
};

// Counts presses and rolls a random number at each.
class RecPad final : public platform::Component {
 public:
  static void describe(platform::ClassBuilder<RecPad>& c) {
    c.summary("Counts presses and rolls a number at each (recording tests)");
    c.read_only("presses", &RecPad::presses_);
    c.read_only("roll", &RecPad::roll_);
  }
  void on_pointer_down(const platform::PointerEvent&) override {
    ++presses_;
    // The world's seed shows in the room's state only through this draw. Two runs with different
    // seeds therefore stay equal until the pad is first pressed.
    roll_ = platform::random().range(0.0f, 100.0f);
  }

 private:
  int presses_ = 0;
  float roll_ = 0;
};

// The tests below reach into this by index: objects[0] is the cube, with RecMover as its
// components[0], and objects[1] is the pad. Keep that order when adding objects.
nlohmann::json room_scene() {
  nlohmann::json cube = sj::with_component(sj::object("Cube"), "RecMover");
  cube["position"] = {1, 0, 0};
  return {{"format", 1}, {"objects", {cube, sj::with_component(sj::object("Pad"), "RecPad")}}};
}

// A world on `content` with the recorder's view of it.
struct RoomWorld {
  // The component classes must be registered before a scene that uses them is opened; the
  // fixture's SetUp does that. The seed is fixed by default, so runs built without one roll the
  // same numbers.
  explicit RoomWorld(const std::filesystem::path& content, std::uint64_t seed = 7) {
    runtime::WorldConfig config;
    config.content_dir = content;
    config.seed = seed;
    world = std::make_unique<runtime::World>(std::move(config));
  }
  std::unique_ptr<runtime::World> world;
};

// Records a run of the room: still for the first checkpoint's ten frames,
// then walking, a press on the pad, walking back.
app::Recording record_room(const std::filesystem::path& content) {
  // The frames add up to 10 + 5 + 7 + 9 = 31, and the replay tests state their frame numbers from
  // these counts. Changing one moves the checkpoint or input that those messages name.
  RoomWorld run(content);
  runtime::World& world = *run.world;
  // Set before begin(), so that it belongs to the state the run starts from; the file test expects
  // it first among the start's preferences.
  world.preferences().set_int("CurrentLevel", 3);
  app::RunRecorder recorder(world, content);
  recorder.begin("Room");
  EXPECT_TRUE(world.open_scene("Room"));
  world.step_frames(10);
  world.input().set_axis("Horizontal", 0.5f);
  world.step_frames(5);
  // Queued after 15 frames, so the press falls between the checkpoints at 10 and 20. The seed case
  // relies on this to see its first difference at frame 20.
  world.queue_pointer_down(*world.find("Pad"), {0, {3, 4}});
  // Changed in the middle of the run, so the recording has to carry the frame time along with the
  // inputs, not just the one it began with.
  world.set_frame_time(0.015);
  world.step_frames(7);
  world.input().set_axis("Horizontal", -1.0f);
  world.step_frames(9);
  // Returned by value, because the recorder and its world both end with this function.
  return recorder.recording();
}

class RecordingTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so a room rewritten by one test is never what the next
  // one starts from.
  void SetUp() override {
    support::WorldFixture::register_class<RecMover>("RecMover");
    support::WorldFixture::register_class<RecPad>("RecPad");
    write_room(room_scene());
  }
  // Overwrites the room in place. A test that calls this between recording and replaying makes the
  // replay open a different scene from the one recorded.
  void write_room(const nlohmann::json& scene) const { content_.write("scenes/Room.json", scene.dump(1)); }
  // Reads the content folder as it is at the time of the call, not as it was when the recording
  // was made.
  app::ReplayOutcome replay(const app::Recording& recording) const {
    app::ReplaySettings settings;
    settings.content_dir = content_.path();
    return app::replay_recording(recording, settings);
  }
  support::ScratchDir content_{"recording"};
};

// The tap -------------------------------------------------------------------------

struct Heard final : runtime::InputTap {
  std::vector<Kind> kinds;
  // Keeps the kind alone, in order of arrival; the values an input carries are checked by the file
  // and replay tests instead.
  void on_input(const runtime::InputRecord& r) override { kinds.push_back(r.kind); }
  void on_frame_end() override {}
  void on_world_closing() override {}
};

TEST_F(RecordingTest, TheWorldHearsEachOutsideInputOnceAndNothingItDoesItself) {
  struct Case {
    const char* what;
    std::function<void(runtime::World&)> act;
    std::vector<Kind> heard;
  };
  const std::vector<Case> cases = {
      // The router's down also queues the widget's event, publishes the touch and moves the mouse.
      {"a touch by position",
       [](runtime::World& w) {
         w.pointers().down(2, {5, 5});
       },
       {Kind::pointer_down}},
      {"the mouse by position",
       [](runtime::World& w) {
         w.pointers().down(-1, {5, 5});
       },
       {Kind::pointer_down}},
      {"a touch held, moved and lifted",
       [](runtime::World& w) {
         w.pointers().down(0, {5, 5});
         w.pointers().move(0, {6, 6});
         w.pointers().up(0, {6, 6});
       },
       {Kind::pointer_down, Kind::pointer_move, Kind::pointer_up}},
      {"a click on a widget", [](runtime::World& w) { w.queue_click(*w.find("Pad")); }, {Kind::widget_click}},
      // Its frame step sets the "Moving" button: the game's own doing.
      {"a frame", [](runtime::World& w) { w.step(); }, {Kind::frame}},
      {"an axis and a button",
       [](runtime::World& w) {
         w.input().set_axis("Horizontal", 1);
         w.input().set_button("Jump", true);
       },
       {Kind::axis, Kind::button}},
      {"a scripted Escape", [](runtime::World& w) { w.cursor().release_escape_next_frame(); }, {Kind::escape_release}},
  };
  // Each case gets a world of its own, so a touch or axis left set by one cannot reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoomWorld run(content_.path());
    ASSERT_TRUE(run.world->open_scene("Room"));
    Heard heard;
    // Set only once the scene is open, so that the list holds nothing but what the case itself
    // does.
    run.world->set_input_tap(&heard);
    c.act(*run.world);
    // Compares the whole sequence, so an input heard twice, an extra one or a wrong order fails as
    // surely as a missing one.
    EXPECT_EQ(heard.kinds, c.heard);
    // Locals are destroyed in reverse order, so the tap goes before the world does. Without this
    // line the world would still point to a dead tap while it closes.
    run.world->set_input_tap(nullptr);
  }
}

// The file ----------------------------------------------------------------------

TEST_F(RecordingTest, AFileReadsBackAsWritten) {
  app::Recording r = record_room(content_.path());
  // With the integer the room sets, the text here and the float below, the file has to keep three
  // types of preference apart.
  r.start.preferences.push_back({"Name", std::string("Ann")});
  r.start.preferences.push_back({"Volume", 0.25f});
  app::RecordedInput touches;
  touches.kind = Kind::touches;
  // Two touches in one entry, one with a negative id and a fractional position, so neither sign
  // nor fraction may be lost on the way through the file.
  touches.touches = {{0, {1, 2}}, {-3, {4.5f, 6}}};
  r.entries.emplace_back(touches);
  app::RecordedInput up;
  up.kind = Kind::widget_up_click;
  up.name = "Pad";
  up.pointer_id = -1;
  r.entries.emplace_back(up);
  const app::RecordingRead read = app::decode_recording(app::encode_recording(r));
  // Must stop the test on failure, since the lines after it dereference the recording.
  ASSERT_TRUE(read.recording) << read.problem;
  EXPECT_EQ(*read.recording, r);
  EXPECT_EQ(read.recording->start.preferences.front().key, "CurrentLevel");
}

TEST_F(RecordingTest, TheReaderRefusesWhatIsNotAWholeRecording) {
  const std::string good = app::encode_recording(record_room(content_.path()));
  // Every cut of the file short of its end is refused, none taken for a shorter run.
  for (std::size_t n = 0; n < good.size(); ++n) {
    const app::RecordingRead read = app::decode_recording(std::string_view(good).substr(0, n));
    ASSERT_FALSE(read.recording) << "cut at " << n;
    ASSERT_FALSE(read.problem.empty());
  }
  struct Case {
    const char* what;
    // Takes the text by value, so each case damages its own copy and the good file stays whole for
    // the next.
    std::function<std::string(std::string)> damage;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"another file", [](std::string s) { return "PK" + s.substr(2); },
       "byte 0: not a recording (it does not begin with \"HREC\")"},
      {"another version", [](std::string s) { return s.replace(4, 1, "\x02"); },
       "byte 4: a recording of version 2; this build reads version 1"},
      {"bytes after the end", [](std::string s) { return s + "x"; }, "bytes after the end mark"},
      {"an unknown entry", [](std::string s) { return s.insert(s.size() - 1, "\x7f"); },
       "an entry of unknown kind 127"},
      {"a frame time of zero", [](std::string s) { return s.replace(13, 8, std::string(8, '\0')); },
       "byte 13: the frame time is not between 0 and 1e6 seconds"},
      {"a count beyond the file",
       [](std::string s) {
         // The preferences' count follows the seed, frame time, hash, interval and scene name.
         const std::size_t at = 4 + 1 + 8 + 8 + 8 + 1 + 1 + 4;
         // The offset adds up to 35, counting one byte each for the interval and the name's length
         // and four for "Room". The count is stored seven bits to a byte, low bits first, so these
         // two bytes read as 127 + 127 * 128 = 16383, the number in the expected message. Another
         // scene name, or a longer field before this one, moves the offset.
         return s.replace(at, 1, "\xff\x7f");
       },
       "the number of preferences is 16383, more than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const app::RecordingRead read = app::decode_recording(c.damage(good));
    EXPECT_FALSE(read.recording);
    EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
  }
}

TEST(RecordingFile, ChangesAndRemovalsNameSlotsTheTableHas) {
  app::Recording r;
  r.start.scene = "Room";
  app::Checkpoint first;
  // Makes slot 0, with fields 0 and 1. The cases below name slots and fields by these positions.
  first.appeared.push_back({"Cube", "RecMover", {"enabled", "speed"}, {1, 2}});
  r.entries.emplace_back(first);
  struct Case {
    const char* what;
    app::Checkpoint second;
    const char* problem;
  };
  std::vector<Case> cases(3);
  cases[0] = {"a change of a slot never made", {}, "a changed slot is not one in the table"};
  // Sets field 0 of slot 1 to hash 5, while the table holds slot 0 alone.
  cases[0].second.changed.push_back({1, {{0, 5}}});
  cases[1] = {"a change of a field the slot lacks", {}, "a changed field is not one of its slot's"};
  // The slot exists, but field 2 is one past its last.
  cases[1].second.changed.push_back({0, {{2, 5}}});
  cases[2] = {"a slot gone twice", {}, "a slot gone is not one in the table"};
  // The first removal is valid and empties the slot, so it is the second 0 that has to be refused.
  // The reader must therefore apply removals as it goes, not check them against the table as it
  // stood before.
  cases[2].second.gone = {0, 0};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::Recording bad = r;
    bad.entries.emplace_back(c.second);
    // The encoder has to write the bad entry just as it is given, so that the refusal comes from
    // the reader.
    const app::RecordingRead read = app::decode_recording(app::encode_recording(bad));
    EXPECT_FALSE(read.recording);
    EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
  }
}

// The state -----------------------------------------------------------------------

TEST(StateHash, NumbersCountToTheGridNotToTheirLastBits) {
  // One full cell of the grid: a change this large must alter the hash, while the much smaller
  // ones around it must not.
  const double step = 1.0 / app::state_hash_grid;
  EXPECT_EQ(app::hash_value(1.0), app::hash_value(1.0 + 1e-7));
  // The tolerance has to reach numbers inside an array as well, and a float and a double of the
  // same value have to hash alike.
  EXPECT_EQ(app::hash_value(nlohmann::json{0.25f, -3.0}), app::hash_value(nlohmann::json{0.25 + 1e-9, -3.0 - 1e-9}));
  EXPECT_NE(app::hash_value(1.0), app::hash_value(1.0 + step));
  // Zero must not be confused with null or, on the next line, with NaN; otherwise a field that
  // lost its value could pass for one at zero.
  EXPECT_NE(app::hash_value(0.0), app::hash_value(nullptr));
  EXPECT_NE(app::hash_value(std::nan("")), app::hash_value(0.0));
  // The shape of a value counts too: a string is not the list of its letters.
  EXPECT_NE(app::hash_value("ab"), app::hash_value(nlohmann::json{"a", "b"}));
}

TEST(StateTable, ACheckpointAppliedGivesTheStateItWasTakenFrom) {
  const std::vector<app::SlotState> before = {
      {"Cube", "Transform", {"active", "position"}, {1, 2}, 0},
      {"Cube", "RecMover", {"enabled", "speed"}, {3, 4}, 0},
      {"Pad", "RecPad", {"enabled"}, {5}, 0},
  };
  std::vector<app::SlotState> after = before;
  after[1].hashes[1] = 40;                                                // a field changes
  after.erase(after.begin() + 2);                                         // the pad goes
  after.push_back({"Pad", "RecPad", {"enabled", "presses"}, {5, 6}, 0});  // and comes back with another field
  app::StateTable recorder, replay;
  // Both tables start empty, so this first checkpoint has to carry every slot in full. The second
  // then holds only what differs from it.
  replay.apply(recorder.advance(10, before));
  const app::Checkpoint second = recorder.advance(20, after);
  // Only the cube's speed counts as a change. The pad's field list is different, so its return has
  // to be told as one slot gone and another appeared.
  EXPECT_EQ(second.changed.size(), 1u);
  replay.apply(second);
  // compare() gives something that tests false when the states are equal. The check against the
  // earlier state below shows that it does notice a difference.
  EXPECT_FALSE(replay.compare(after));
  EXPECT_TRUE(replay.compare(before));
}

// Replays -------------------------------------------------------------------------

TEST_F(RecordingTest, ARecordedRunReplaysWithEqualStates) {
  const app::Recording recording = record_room(content_.path());
  const app::ReplayOutcome outcome = replay(recording);
  EXPECT_EQ(outcome.status, app::ReplayOutcome::Status::equal) << outcome.message;
  // The sum of the four step_frames() calls in record_room().
  EXPECT_EQ(outcome.frames, 31u);
  EXPECT_EQ(outcome.checkpoints, 4u);  // frames 10, 20, 30 and the last
  EXPECT_FALSE(outcome.content_changed);
}

TEST_F(RecordingTest, AReplayNamesTheFirstObjectComponentAndFieldThatDiffer) {
  const app::Recording recording = record_room(content_.path());
  struct Case {
    const char* what;
    std::function<void(nlohmann::json& scene, app::Recording& r)> change;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a field of a component in the scene",
       [](nlohmann::json& s, app::Recording&) { s["objects"][0]["components"][0]["fields"]["speed"] = 3; },
       "frame 10: 'Cube' RecMover.speed differs (the replay has 3.0)"},
      {"an object's position in the scene",
       [](nlohmann::json& s, app::Recording&) {
         // Only z moves. The cube stands still until after frame 10, so x is still the 1 of the
         // scene file in the expected message.
         s["objects"][0]["position"] = {1, 0, 1};
       },
       "frame 10: 'Cube' Transform.position differs (the replay has [1.0,0.0,1.0])"},
      // The press rolls another number; nothing else differs, and only from the press on.
      {"the seed", [](nlohmann::json&, app::Recording& r) { r.start.seed = 8; }, "frame 20: 'Pad' RecPad.roll differs"},
      // The speed counts once the walk begins: the first checkpoint is equal.
      {"the speed, unseen while still",
       [](nlohmann::json&, app::Recording& r) {
         for (auto& e : r.entries) {
           // Halves both walks, 0.5 to 0.25 and -1 to -0.5. An entry is either an input or a
           // checkpoint, so the recorded checkpoints stay as they were and show the difference.
           if (auto* in = std::get_if<app::RecordedInput>(&e); in != nullptr && in->kind == Kind::axis) in->value /= 2;
         }
       },
       "frame 20: 'Cube' Transform.position differs"},
      {"a renamed object", [](nlohmann::json& s, app::Recording&) { s["objects"][1]["name"] = "Plate"; },
       "frame 10: 'Plate' Transform is in the replay, not in the recording (and 3 more differences)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json scene = room_scene();
    app::Recording changed = recording;
    // Works on a fresh scene and a copy of the recording, so the cases do not add up.
    c.change(scene, changed);
    write_room(scene);
    const app::ReplayOutcome outcome = replay(changed);
    EXPECT_EQ(outcome.status, app::ReplayOutcome::Status::differed);
    // Only the start of the message is compared, as some go on with the values. In the renamed
    // case the Transform and RecPad of 'Plate' are new and those of 'Pad' are missing, which makes
    // four differences: the one named and 3 more.
    EXPECT_EQ(outcome.message.rfind(c.message, 0), 0u) << outcome.message;
  }
}

TEST_F(RecordingTest, AWidgetTheReplayLacksStopsItThere) {
  const app::Recording recording = record_room(content_.path());
  nlohmann::json scene = room_scene();
  scene["objects"].erase(1);
  write_room(scene);
  app::Recording unchecked = recording;
  // With its checkpoints the replay would already stop at frame 10, where the pad's slots are
  // missing. Without them it runs on to the press, queued after 10 + 5 = 15 frames.
  std::erase_if(unchecked.entries, [](const auto& e) { return std::holds_alternative<app::Checkpoint>(e); });
  const app::ReplayOutcome outcome = replay(unchecked);
  EXPECT_EQ(outcome.status, app::ReplayOutcome::Status::differed);
  EXPECT_EQ(outcome.message, "frame 15: the recording's input goes to 'Pad', which the replay does not have");
}

// The commands --------------------------------------------------------------------

TEST_F(RecordingTest, TheCommandsRecordAReplayableFileAndRefuseWhatTheyCannotUse) {
  const std::string content = content_.path().string();
  const support::ScratchDir outputs("recording-out");  // never inside the content folder, which the run reads
  const std::string hrec = (outputs / "run.hrec").string();
  const auto scenario = [&](const char* name, const char* steps) {
    return content_.write(name, std::string(R"({"scene": "Room", "steps": )") + steps + "}").string();
  };
  // The click takes a frame of its own, so the run is 12 + 1 + 3 = 16 frames long. With a hash
  // every 5 frames, the checkpoints fall at 5, 10, 15 and the last frame, 16: four in all.
  const std::string input = scenario("input.json", R"([{"frames": 12}, {"click": "Pad"}, {"frames": 3}])");
  // The first step is plain input, so the refusal has to point at the second, /steps/1.
  const std::string beyond = scenario("beyond.json", R"([{"frames": 1}, {"set_active": "Pad", "active": false}])");
  content_.write("garbage.hrec", "PK\x03\x04 not a recording");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    std::string out;  // the start of what it prints, "" for nothing
    std::string err;
  };
  // The order matters: the second case replays the file that the first one writes.
  const std::vector<Case> cases = {
      {"a scenario of input", {"record", input, "-o", hrec, "--hash-every", "5"}, 0, "", ""},
      {"its recording", {"replay", hrec}, 0, "replay: " + hrec + ": 16 frames, 4 checkpoints equal", ""},
      {"a scenario beyond input",
       {"record", beyond, "-o", (outputs / "beyond.hrec").string()},
       2,
       "",
       beyond + ": /steps/1: 'set_active Pad false' does more than a player's input, which is all a recording holds\n"},
      {"a file that is no recording",
       {"replay", (content_ / "garbage.hrec").string()},
       2,
       "",
       "haunted: replay: " + (content_ / "garbage.hrec").string() +
           ": byte 0: not a recording (it does not begin with \"HREC\")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A global option, so it goes before the subcommand and its arguments.
    std::vector<std::string> args = {"--content", content};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const support::ToolRun run = support::run_tool(args);
    EXPECT_EQ(run.code, c.code) << run.out << run.err;
    if (!c.out.empty()) {
      // Only the beginning has to match here, while error text below is compared whole.
      EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
    }
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
  }
  // A refused scenario must leave no file behind, not even the part recorded before the step that
  // was refused.
  EXPECT_FALSE(std::filesystem::exists(outputs / "beyond.hrec"));
}

}  // namespace
