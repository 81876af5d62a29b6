// The monkey: the faults its checks are there to find, each brought into a
// small room; its hands on the shipped level; a seed that replays; the
// command's refusals.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/game_components.h"
#include "app/monkey_checks.h"
#include "app/monkey_run.h"
#include "platform/input_widgets.h"
#include "platform/registry.h"
#include "player/FixedTouchField.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"
#include "support/scratch_dir.h"
#include "support/tool_run.h"
#include "support/world_fixture.h"

namespace {

using namespace std::chrono_literals;

// A frame step that can be told to take long, and a tap counter.
class MonkeyProbe : public platform::Component {
 public:
  // Counted through the room's Button, whose onClick names the operation "tapped", so it goes up
  // when a press really reaches the widget. TheHandsTapWhatIsShown compares it with the monkey's
  // own tally.
  int taps = 0;
  int stall_ms = 0;     // the next frame sleeps this long
  // Set from the scene file, since on_create runs while the scene is being opened, too early for
  // an after_frame callback to reach the probe.
  int openStallMs = 0;  // the scene's opening sleeps this long
  void tapped() { ++taps; }
  void on_create() override { std::this_thread::sleep_for(std::chrono::milliseconds(openStallMs)); }
  void on_frame() override {
    // The exchange puts stall_ms back to 0 before the sleep, so one assignment makes one long
    // frame. Without the reset the following frames would sleep too, and the hang test, which
    // expects a single report, would see more.
    if (stall_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::exchange(stall_ms, 0)));
  }
  // These strings are what the scene JSON refers to: "tapped" in the Button's onClick and
  // "openStallMs" in the fields that the hang test splices in. stall_ms is left out because the
  // test sets it directly on the component.
  static void describe(platform::ClassBuilder<MonkeyProbe>& c) {
    c.operation("tapped", &MonkeyProbe::tapped).field("openStallMs", &MonkeyProbe::openStallMs);
  }
};

// Tap's anchors run from 0 to 1 with size 0, which stretches the Button over the whole canvas.
// Crate is the bare object whose transform the fault cases spoil. The hang test searches this text
// for the first "MonkeyProbe" directly followed by a closing brace, so the Probe line has to keep
// that exact spelling.
constexpr const char* kRoom = R"({"format": 1, "objects": [
  {"name": "Probe", "components": [{"class": "MonkeyProbe"}]},
  {"name": "Crate"},
  {"name": "HUD", "components": [{"class": "Canvas"}], "children": [
    {"name": "Tap", "components": [
      {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
      {"class": "Button", "fields": {"onClick": [{"target": "Probe", "component": "MonkeyProbe", "operation": "tapped"}]}}]}]}]})";

// GoogleTest builds a new fixture for each test, so a test may change the plan freely; within one
// test the plan and the store file carry over from one play_monkey call to the next.
class MonkeyRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both registrations come before a scene is read, because Room.json names its components by
    // class name.
    app::register_all_components();
    support::WorldFixture::register_class<MonkeyProbe>("MonkeyProbe");
    scratch.write("content/scenes/Room.json", kRoom);
    plan.content_dir = scratch / "content";
    plan.scene = "Room";
    plan.seconds = 4.0;
    plan.store = scratch / "store.sqlite";
    // No restarts unless a test asks for them, so the same world, and the same probe with its
    // counters, lasts for the whole run.
    plan.restarts_per_minute = 0;
  }
  support::ScratchDir scratch{"monkey"};
  app::MonkeyPlan plan;
};

// Plays the room once per case, with one fault brought in after frame 20, and compares the
// complete text of the finding. The cases with an empty finding matter as much: they show that an
// allowed line and an ordinary log line do not stop the run.
TEST_F(MonkeyRoom, EachCheckNamesTheFaultBroughtIn) {
  struct Case {
    const char* name;
    // Matched as a part of the log line: "MissingReference: Door.Open" covers the longer line that
    // goes on with "on 'Door': no Animator".
    const char* allowed;  // an allowlist entry, or nullptr
    std::function<void(runtime::World&)> fault;
    const char* finding;  // empty: none
  } const cases[] = {
      {"a position turned NaN", nullptr,
       [](runtime::World& w) {
         w.find("Crate")->transform().set_local_position({0, std::nanf(""), 0});
       },
       "non-finite position of 'Crate': (0, nan, 0)"},
      {"a rotation turned infinite", nullptr,
       [](runtime::World& w) {
         w.find("Crate")->transform().set_local_rotation({std::numeric_limits<float>::infinity(), 0, 0, 0});
       },
       "non-finite rotation of 'Crate'"},
      {"a missing reference nobody expects", nullptr,
       [](runtime::World& w) { w.log().write("MissingReference: Door.Open on 'Door': no Animator"); },
       "unexpected log line: MissingReference: Door.Open on 'Door': no Animator"},
      {"a missing reference the content expects", "MissingReference: Door.Open",
       [](runtime::World& w) { w.log().write("MissingReference: Door.Open on 'Door': no Animator"); }, ""},
      {"another line of the log", nullptr, [](runtime::World& w) { w.log().write("Hit"); }, ""},
      {"the unlocked level lowered", nullptr, [](runtime::World& w) { w.preferences().set_int("UnlockedLevel", 2); },
       "UnlockedLevel went down from 3 to 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one store path. A file left by the case before would bring its UnlockedLevel
    // into the next run.
    std::filesystem::remove(plan.store);
    // The starting point for the lowered-level case: the run begins at 3, the fault writes 2, and
    // the finding reads "from 3 to 2".
    plan.level = 3;
    plan.allowed.lines.clear();
    if (c.allowed != nullptr) plan.allowed.lines.push_back({c.allowed, "the test says so"});
    // Captures the loop's case by reference, which holds because play_monkey returns before the
    // loop moves on, and the next round replaces the callback.
    plan.after_frame = [&](runtime::World& w, std::uint64_t frame) {
      if (frame == 20) c.fault(w);
    };
    const app::MonkeyResult result = app::play_monkey(plan);
    EXPECT_EQ(result.finding, c.finding);
    if (*c.finding != '\0') {
      EXPECT_NE(result.where.find("scene 'Room'"), std::string::npos) << result.where;
    }
  }
}

// Stalls of 400 ms against a budget of 50 ms, once within a frame and once within the scene's
// opening, which has no frame number and so gets its own wording.
TEST_F(MonkeyRoom, AFrameOrAnOpeningOverItsBudgetIsAHang) {
  struct Case {
    const char* name;
    int open_stall_ms;
    std::uint64_t stall_after_frame;  // 0: none
    const char* hang;
  } const cases[] = {
      {"a frame", 0, 10, "hang: frame 10 of scene 'Room' has run for"},
      {"the scene's opening", 400, 0, "hang: the opening of scene 'Room' has run for"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string room = kRoom;
    // The 14 characters replaced are the quoted class name (13) and the brace that closes the
    // component. The new text adds the fields object and ends with two braces, one for the fields
    // and one for the component. The onClick entry also holds "MonkeyProbe", but a comma follows
    // it there, so it is not matched.
    room.replace(room.find(R"("MonkeyProbe"})"), 14,
                 R"("MonkeyProbe", "fields": {"openStallMs": )" + std::to_string(c.open_stall_ms) + "}}");
    scratch.write("content/scenes/Room.json", room);
    std::filesystem::remove(plan.store);
    plan.frame_budget = 50ms;
    // Guards hangs, since the report may come from another thread than the one stuck in the long
    // frame. The same lock is taken again for reading after the run.
    std::mutex mutex;
    std::vector<std::string> hangs;
    plan.on_hang = [&](const std::string& line) {
      std::lock_guard lock(mutex);
      hangs.push_back(line);
    };
    plan.after_frame = [&](runtime::World& w, std::uint64_t frame) {
      // Runs between frames, so the sleep falls into the probe's next on_frame. With
      // stall_after_frame at 10, the report is expected to call that one frame 10.
      if (frame == c.stall_after_frame) w.find("Probe")->get_component<MonkeyProbe>()->stall_ms = 400;
    };
    app::play_monkey(plan);
    std::lock_guard lock(mutex);
    ASSERT_EQ(hangs.size(), 1u);  // the one long frame, reported once however long it goes on
    // A match at position 0 means the line starts with the expected text; the measured time that
    // follows differs from run to run and is not compared.
    EXPECT_EQ(hangs[0].rfind(c.hang, 0), 0u) << hangs[0];
  }
}

TEST_F(MonkeyRoom, AStoreDamagedBetweenRestartsIsFoundOnTheReopen) {
  plan.restarts_per_minute = 600;  // about every 5 frames
  // The damage is done once, in the first callback, while the store is in use. The run has to
  // carry on until a restart opens the file again.
  bool damaged = false;
  plan.after_frame = [&](runtime::World&, std::uint64_t) {
    if (damaged) return;
    damaged = true;
    // Opened for reading and writing together, which keeps the existing contents; opening with out
    // alone would truncate the file to nothing.
    std::fstream bytes(plan.store, std::ios::in | std::ios::out | std::ios::binary);
    // The text is 21 bytes long and so covers the whole 16-byte signature with which an SQLite
    // file begins.
    bytes.write("not a database at all", 21);  // over the file's header
  };
  const app::MonkeyResult result = app::play_monkey(plan);
  EXPECT_EQ(result.finding.rfind("the preference store, reopened: ", 0), 0u) << result.finding;
  EXPECT_GE(result.restarts, 1u);
}

TEST_F(MonkeyRoom, MemoryKeptPastTheWarmUpIsFound) {
  plan.seconds = 10;  // warmed up after 5 s
  // At 64 KiB a frame, 8 MiB is reached after 128 frames, and the run keeps blocks for about 200,
  // so the limit is passed well before the end.
  plan.memory_limit = 8 * 1024 * 1024;
  // Declared outside the callback so that the blocks are still held when the run ends; memory
  // given back by then would not count as growth.
  std::vector<std::vector<char>> kept;  // 64 KiB a frame for the last 4 s: 12.8 MiB
  plan.after_frame = [&](runtime::World&, std::uint64_t frame) {
    // Frame 300 is 6 s into the run, one second past the warm-up, so the blocks do not enter the
    // size that growth is measured from. Filling them with 'x' writes to their pages, which makes
    // them resident.
    if (frame > 300) kept.emplace_back(64 * 1024, 'x');
  };
  const app::MonkeyResult result = app::play_monkey(plan);
  EXPECT_EQ(result.finding.rfind("memory grew from ", 0), 0u) << result.finding;
}

TEST_F(MonkeyRoom, TheHandsTapWhatIsShown) {
  // Copied out after each frame, because the probe belongs to the world that play_monkey runs and
  // is not reached from here once the call returns.
  int taps = 0;
  plan.seconds = 20;
  plan.after_frame = [&](runtime::World& w, std::uint64_t) {
    taps = w.find("Probe")->get_component<MonkeyProbe>()->taps;
  };
  const app::MonkeyResult result = app::play_monkey(plan);
  EXPECT_EQ(result.finding, "");
  // Keeps the comparison below from passing as 0 equals 0 when nothing was tapped.
  EXPECT_GT(taps, 0);
  // Every tap a click (the second of a double tap too), every slide-off none.
  EXPECT_EQ(static_cast<std::uint64_t>(taps), result.tally.taps + result.tally.double_taps);
}

// Checks the same file before and after the damage, so that the second result can be put down to
// the overwritten bytes.
TEST(MonkeyStore, IntegrityCheckTellsASoundFileFromADamagedOne) {
  support::ScratchDir scratch("monkey-store");
  const auto file = scratch / "store.sqlite";
  {
    auto store = runtime::SqlitePreferenceStore::open(file.string());
    // The values alone come to 80,000 bytes, which spreads the table over many pages and puts the
    // offset used below well inside the file.
    for (int i = 0; i < 2000; ++i) store->set_string("key" + std::to_string(i), std::string(40, 'x'));
    // The damage goes straight into the database file, so the rows have to be there before the
    // store is closed.
    store->checkpoint();
  }
  EXPECT_EQ(app::integrity_problem(file), "");
  {
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    // Byte 12296, which is 8 bytes into the fourth page when pages are 4096 bytes. The 600 bytes
    // written end at 12895, still within that page, and the file's header stays as it was.
    bytes.seekp(4096 * 3 + 8);  // into a b-tree page of the table
    const std::string scribble(600, '\x7f');
    bytes.write(scribble.data(), static_cast<std::streamsize>(scribble.size()));
  }
  const std::string problem = app::integrity_problem(file);
  EXPECT_NE(problem, "");
  EXPECT_NE(problem.find(file.string()), std::string::npos) << problem;
}

// With a limit of 32 MiB, "growth past the limit" goes from 20 to 60, a growth of 40, and is
// found. "A peak given back" stands 60 above its start at the peak but ends 1 above it, so it is
// not. Samples before the warm-up set no starting size, which is why 10 to 90 passes in the last
// case.
TEST(MonkeyMemory, GrowthCountsFromTheWarmedUpSize) {
  constexpr std::size_t MiB = 1024 * 1024;
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, bool>> samples;  // resident size, warmed up
    bool found;
  } const cases[] = {
      {"flat", {{100 * MiB, false}, {120 * MiB, true}, {121 * MiB, true}, {120 * MiB, true}}, false},
      {"warming up may take what it needs", {{10 * MiB, false}, {90 * MiB, false}, {95 * MiB, true}}, false},
      {"growth past the limit", {{10 * MiB, false}, {20 * MiB, true}, {40 * MiB, true}, {60 * MiB, true}}, true},
      {"a peak given back", {{10 * MiB, false}, {20 * MiB, true}, {80 * MiB, true}, {21 * MiB, true}}, false},
      {"never warmed up", {{10 * MiB, false}, {90 * MiB, false}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::MemoryWatch watch(32 * MiB);
    for (const auto& [bytes, warm] : c.samples) watch.sample(bytes, warm);
    EXPECT_EQ(!watch.at_end().empty(), c.found) << watch.at_end();
  }
}

// A refusal must start with the file's path and go on with the place inside it, given as a JSON
// pointer such as /allowed/0/why where there is one.
TEST(MonkeyAllowlist, RefusesAFileWithItsPathAndWhere) {
  support::ScratchDir scratch("monkey-allow");
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    const char* message;
  } const cases[] = {
      {"no file", nullptr, "does not exist"},
      {"not JSON", "{", "not valid JSON"},
      {"not an object", "[]", "expected an object"},
      {"an unknown key", R"({"allowed": [], "allow": []})", "/allow: unknown key"},
      {"no array", R"({"allowed": {}})", "/allowed: expected an array"},
      {"an entry without a reason", R"({"allowed": [{"contains": "MissingReference: A.b"}]})",
       "/allowed/0: an entry needs \"why\""},
      {"an empty reason", R"({"allowed": [{"contains": "x", "why": ""}]})", "/allowed/0/why: expected a non-empty"},
      {"an entry with more", R"({"allowed": [{"contains": "x", "why": "y", "level": 3}]})",
       "/allowed/0/level: unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is named after its case, which gives the cases separate paths. In the "no file"
    // case the path is made but nothing is written to it.
    const auto file = scratch / (std::string(c.name) + ".json");
    if (c.text != nullptr) scratch.write(file.filename(), c.text);
    std::string error;
    EXPECT_FALSE(app::Allowlist::read(file, error));
    EXPECT_EQ(error.rfind(file.string(), 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(MonkeyAllowlist, TheShippedListGivesAReasonForEachLine) {
  std::string error;
  // Reading is the whole check: the reader refuses an entry whose "why" is absent or empty, so a
  // list that loads has a reason for each entry.
  const auto list = app::Allowlist::read(HAUNTED_MONKEY_ALLOWLIST, error);
  ASSERT_TRUE(list) << error;
}

// The shipped level: both thumbs reach their widgets through the layout,
// and a seed replays the same presses.
class MonkeyLevel : public ::testing::Test {
 protected:
  void SetUp() override { app::register_all_components(); }
  app::MonkeyPlan level_plan(std::uint64_t seed) {
    app::MonkeyPlan p;
    p.content_dir = HAUNTED_CONTENT_DIR;
    p.level = 2;
    p.seconds = 20;
    p.seed = seed;
    // The counter keeps two runs with one seed apart: the plans for seed 9 get store-9-0 and
    // store-9-1. With a shared file the second run would start from the preferences the first one
    // left, and the replay could differ.
    p.store = scratch / ("store-" + std::to_string(seed) + "-" + std::to_string(runs++) + ".sqlite");
    p.restarts_per_minute = 3;
    return p;
  }
  support::ScratchDir scratch{"monkey-level"};
  int runs = 0;
};

TEST_F(MonkeyLevel, ThumbsHoldTheStickAndDragTheTouchField) {
  app::MonkeyPlan plan = level_plan(4);
  // Both flags latch: a thumb is down for part of the run, so one frame with the stick held or the
  // field pressed is enough.
  bool stick_held = false;
  bool field_pressed = false;
  plan.after_frame = [&](runtime::World& w, std::uint64_t) {
    // Looked up again after each frame, as a restart during the run replaces the world and a kept
    // pointer would not survive it.
    for (auto* stick : w.find_all<platform::OnScreenStick>()) stick_held |= stick->held();
    for (auto* field : w.find_all<game::FixedTouchField>()) field_pressed |= field->Pressed;
  };
  const app::MonkeyResult result = app::play_monkey(plan);
  EXPECT_EQ(result.finding, "");
  EXPECT_TRUE(stick_held);
  EXPECT_TRUE(field_pressed);
}

TEST_F(MonkeyLevel, ASeedReplaysTheSameRun) {
  const app::MonkeyResult first = app::play_monkey(level_plan(9));
  const app::MonkeyResult again = app::play_monkey(level_plan(9));
  const app::MonkeyResult other = app::play_monkey(level_plan(10));
  EXPECT_EQ(first.digest, again.digest);
  EXPECT_EQ(first.frames, again.frames);
  EXPECT_EQ(first.restarts, again.restarts);
  EXPECT_EQ(first.scenes, again.scenes);
  // A different seed has to give a different digest; otherwise a digest that ignored the run would
  // satisfy the comparisons above.
  EXPECT_NE(first.digest, other.digest);
}

TEST(MonkeyCommand, RefusesBadOptionsInOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } const cases[] = {
      {{"monkey", "--level", "10"}, "--level: '10': expected a whole number from 0 to 9"},
      {{"monkey", "--level", "1.5"}, "--level: '1.5': expected a whole number from 0 to 9"},
      {{"monkey", "--seconds", "0"}, "--seconds: '0': expected a number from 0.02 to 86400"},
      {{"monkey", "--scene", "../scenes/MainMenu"}, "expected the name of a scene, not a path"},
      {{"monkey", "--scene", "Attic"}, "--scene 'Attic': no scene file"},
      {{"monkey", "--prefs", ":memory:"}, "a real store file"},
      {{"monkey", "--allow", "/nonexistent/allowed.json"}, "/nonexistent/allowed.json: does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = {"--content", HAUNTED_CONTENT_DIR};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const support::ToolRun run = support::run_tool(args);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The first newline must also be the last character, which makes the message exactly one line.
    // The check before it makes sure that there is text at all.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

// Runs the command as a user would, without a seed, and expects the summary to name seed 1 as the
// one it took.
TEST(MonkeyCommand, ASoundRunSaysWhatItPlayed) {
  support::ScratchDir scratch("monkey-cli");
  const auto store = scratch / "mine.sqlite";
  const support::ToolRun run = support::run_tool(
      {"--content", HAUNTED_CONTENT_DIR, "--prefs", store.string(), "monkey", "--scene", "MainMenu", "--seconds", "5"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("monkey: MainMenu, seed 1: 5.0 s of game time"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("monkey: nothing found"), std::string::npos) << run.out;
  EXPECT_EQ(app::integrity_problem(store), "");  // a store named on the command line stays
}

}  // namespace
