// The order of lifecycle steps within a frame and across frames.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/services.h"
#include "support/world_fixture.h"

namespace {

using platform::Routine;

std::vector<std::string>& journal() {
  static std::vector<std::string> entries;
  return entries;
}

// One entry a line, so that a mismatch shows as a readable diff.
std::string lines(const std::vector<std::string>& entries) {
  std::string out;
  for (const auto& e : entries) out += e + "\n";
  return out;
}

/// Notes every lifecycle step as "<frame> <label>.<step>".
class LifecycleRecorder : public platform::Component {
 public:
  std::string label;
  /// Runs inside the frame step, after it is noted.
  std::function<void(LifecycleRecorder&)> frame_hook;
  bool record_steps = true;  // physics, frame and late steps

  void note(const std::string& step) {
    journal().push_back(std::to_string(platform::clock().frame_count()) + " " + label + "." + step);
  }
  void on_create() override { note("create"); }
  void on_enable() override { note("enable"); }
  void on_disable() override { note("disable"); }
  void on_start() override {
    note("start");
    if (label == "A") {
      invoke("Ping", 0.0f);
      start_routine("waiter", waiter());
    }
  }
  void on_physics_step() override {
    if (record_steps) note("physics");
  }
  void on_frame() override {
    if (record_steps) note("frame");
    if (frame_hook) frame_hook(*this);
  }
  void on_late_frame() override {
    if (record_steps) note("late");
  }
  void ping() { note("invocation"); }
  Routine waiter() {
    note("routine-begin");
    co_await platform::next_frame();
    note("routine-resume");
  }

  static void describe(platform::ClassBuilder<LifecycleRecorder>& c) {
    c.field("label", &LifecycleRecorder::label).operation("Ping", &LifecycleRecorder::ping);
  }
};

/// Counts its physics and frame steps.
class StepCounter : public platform::Component {
 public:
  int physics = 0;
  int frames = 0;
  void on_physics_step() override { ++physics; }
  void on_frame() override { ++frames; }
  static void describe(platform::ClassBuilder<StepCounter>&) {}
};

/// Runs its hook when it begins running: an activation step that switches other objects.
class EnableHook : public platform::Component {
 public:
  std::function<void()> hook;
  void on_enable() override {
    if (hook) hook();
  }
  static void describe(platform::ClassBuilder<EnableHook>&) {}
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::WorldFixture::register_class<LifecycleRecorder>("LifecycleRecorder");
    support::WorldFixture::register_class<StepCounter>("StepCounter");
    support::WorldFixture::register_class<EnableHook>("EnableHook");
    journal().clear();
  }
  LifecycleRecorder& recorder(const char* path) { return f.component<LifecycleRecorder>(path); }
  support::WorldFixture f;
};

std::string recorder_json(const char* label, bool enabled = true) {
  return std::string(R"({"class": "LifecycleRecorder", "enabled": )") + (enabled ? "true" : "false") +
         R"(, "fields": {"label": ")" + label + R"("}})";
}

// Root:        A, B (disabled)
//   Child:     C
// Sleeper:     D            (inactive at load)
//   Child:     E
// Late:        F, G (disabled, never enabled)
// Never:       H            (inactive, never activated)
std::string lifecycle_scene() {
  return R"({"format": 1, "objects": [
    {"name": "Root", "components": [)" +
         recorder_json("A") + ", " + recorder_json("B", false) + R"(],
     "children": [{"name": "Child", "components": [)" +
         recorder_json("C") + R"(]}]},
    {"name": "Sleeper", "active": false, "components": [)" +
         recorder_json("D") + R"(],
     "children": [{"name": "Child", "components": [)" +
         recorder_json("E") + R"(]}]},
    {"name": "Late", "components": [)" +
         recorder_json("F") + ", " + recorder_json("G", false) + R"(]},
    {"name": "Never", "active": false, "components": [)" +
         recorder_json("H") + R"(]}
  ]})";
}

TEST_F(LifecycleTest, StepsFollowTheContractAcrossLoadAndTheFirstFrames) {
  f.open(lifecycle_scene());
  // In frame 2, A's frame step enables B, then switches Sleeper on: both
  // begin to run mid-frame, so they start at the beginning of frame 3.
  recorder("Root").frame_hook = [this](LifecycleRecorder&) {
    if (platform::clock().frame_count() != 2) return;
    for (const auto& c : f.object("Root").components()) {
      auto* r = dynamic_cast<LifecycleRecorder*>(c.get());
      if (r != nullptr && r->label == "B") r->set_enabled(true);
    }
    f.object("Sleeper").set_active(true);
  };
  f.world().step_frames(3);

  const std::vector<std::string> expected = {
      // Load: creation then activation, object by object in scene order;
      // a disabled component is created but not activated; inactive
      // objects get nothing yet.
      "0 A.create",
      "0 A.enable",
      "0 B.create",
      "0 C.create",
      "0 C.enable",
      "0 F.create",
      "0 F.enable",
      "0 G.create",
      // Frame 1: start steps (A's start runs its new routine up to its first
      // wait), then physics, frame and late steps, each in scene order.
      "1 A.start",
      "1 A.routine-begin",
      "1 C.start",
      "1 F.start",
      "1 A.physics",
      "1 C.physics",
      "1 F.physics",
      "1 A.frame",
      "1 C.frame",
      "1 F.frame",
      "1 A.late",
      "1 C.late",
      "1 F.late",
      // Frame 2: B and the Sleeper subtree begin to run during A's frame
      // step (Sleeper's components get their creation step now); none of
      // them gets a step this frame. The invocation comes before the routine.
      "2 A.physics",
      "2 C.physics",
      "2 F.physics",
      "2 A.frame",
      "2 B.enable",
      "2 D.create",
      "2 D.enable",
      "2 E.create",
      "2 E.enable",
      "2 C.frame",
      "2 F.frame",
      "2 A.invocation",
      "2 A.routine-resume",
      "2 A.late",
      "2 C.late",
      "2 F.late",
      // Frame 3: they start first, then every running component steps.
      "3 B.start",
      "3 D.start",
      "3 E.start",
      "3 A.physics",
      "3 B.physics",
      "3 C.physics",
      "3 D.physics",
      "3 E.physics",
      "3 F.physics",
      "3 A.frame",
      "3 B.frame",
      "3 C.frame",
      "3 D.frame",
      "3 E.frame",
      "3 F.frame",
      "3 A.late",
      "3 B.late",
      "3 C.late",
      "3 D.late",
      "3 E.late",
      "3 F.late",
  };
  EXPECT_EQ(lines(journal()), lines(expected));
}

TEST_F(LifecycleTest, CreationAndStartHappenOnceAcrossReactivation) {
  f.open(lifecycle_scene());
  for (auto& c : f.world().find_all<LifecycleRecorder>()) c->record_steps = false;
  f.world().step();
  journal().clear();

  platform::GameObject& root = f.object("Root");
  root.set_active(false);
  EXPECT_EQ(journal(), (std::vector<std::string>{"1 A.disable", "1 C.disable"}));
  journal().clear();
  root.set_active(true);
  f.world().step_frames(2);
  // Activation again, but neither a second creation nor a second start. A's
  // routine ended with the deactivation; its invocation did not.
  EXPECT_EQ(journal(), (std::vector<std::string>{"1 A.enable", "1 C.enable", "2 A.invocation"}));

  // A component that never runs never starts, however many frames pass.
  EXPECT_FALSE(f.object("Late").components()[1]->started());
  EXPECT_FALSE(f.object("Never").components()[0]->created());
}

// Outer's first child, as it starts running, switches on Other and its many
// children: that nested activation runs in the middle of Outer's, and Outer's
// later children must still run afterwards, each once.
TEST_F(LifecycleTest, ActivationSwitchedOnByAnActivationStepReachesEveryChildOfBoth) {
  constexpr int other_children = 64;
  std::string others;
  for (int i = 0; i < other_children; ++i) {
    const std::string label = "Q" + std::to_string(i);
    others += (i == 0 ? "" : ", ") +
              (R"({"name": ")" + label + R"(", "components": [)" + recorder_json(label.c_str()) + "]}");
  }
  f.open(R"({"format": 1, "objects": [
    {"name": "Outer", "active": false, "children": [
      {"name": "O0", "components": [)" +
         recorder_json("O0") + R"(, {"class": "EnableHook"}]},
      {"name": "O1", "components": [)" +
         recorder_json("O1") + R"(]},
      {"name": "O2", "components": [)" +
         recorder_json("O2") + R"(]}]},
    {"name": "Other", "active": false, "children": [)" +
         others + R"(]}
  ]})");
  f.component<EnableHook>("Outer/O0").hook = [this] { f.object("Other").set_active(true); };
  journal().clear();

  f.object("Outer").set_active(true);
  std::vector<std::string> expected = {"0 O0.create", "0 O0.enable"};
  for (int i = 0; i < other_children; ++i) {
    expected.push_back("0 Q" + std::to_string(i) + ".create");
    expected.push_back("0 Q" + std::to_string(i) + ".enable");
  }
  for (const char* later : {"O1", "O2"}) {
    expected.push_back(std::string("0 ") + later + ".create");
    expected.push_back(std::string("0 ") + later + ".enable");
  }
  EXPECT_EQ(lines(journal()), lines(expected));
}

TEST_F(LifecycleTest, ComponentThatStopsBeforeItsFirstFrameStartsWhenItRunsAgain) {
  f.open(lifecycle_scene());
  for (auto& c : f.world().find_all<LifecycleRecorder>()) c->record_steps = false;
  journal().clear();
  f.object("Late").set_active(false);  // F began running at load but has not started
  f.world().step_frames(2);
  f.object("Late").set_active(true);
  f.world().step();
  const std::vector<std::string> expected = {"0 F.disable",    "1 A.start",          "1 A.routine-begin", "1 C.start",
                                             "2 A.invocation", "2 A.routine-resume", "2 F.enable",        "3 F.start"};
  EXPECT_EQ(journal(), expected);
}

TEST_F(LifecycleTest, AddedComponentStartsInTheNextFrame) {
  f.open(R"({"format": 1, "objects": [{"name": "Host"}]})");
  f.world().step();
  auto& counter = f.object("Host").add_component<StepCounter>();
  EXPECT_TRUE(counter.created());
  EXPECT_TRUE(counter.runs());
  EXPECT_FALSE(counter.started());
  f.world().step();
  EXPECT_TRUE(counter.started());
  EXPECT_EQ(counter.frames, 1);
}

TEST_F(LifecycleTest, ObjectsDestroyedDuringTheFrameStepsStopAtOnceOrAtFrameEnd) {
  f.open(lifecycle_scene());
  f.world().step();
  // In A's frame step: Root/Child (C) goes at once, Late (F) at the end of the frame.
  recorder("Root").frame_hook = [this](LifecycleRecorder&) {
    platform::destroy_now(f.object("Root/Child"));
    platform::destroy(f.object("Late"));
  };
  journal().clear();
  f.world().step();
  const std::vector<std::string> expected = {
      "2 A.physics", "2 C.physics",    "2 F.physics",        "2 A.frame", "2 C.disable",  // C: no frame or late step
      "2 F.frame",   "2 A.invocation", "2 A.routine-resume", "2 A.late",  "2 F.late",     // F: the rest of its frame
      "2 F.disable"};
  EXPECT_EQ(lines(journal()), lines(expected));
  EXPECT_EQ(f.world().find("Late"), nullptr);
  EXPECT_EQ(f.world().find("Root/Child"), nullptr);
}

// One physics step per 0.02 s of scaled time, each frame adding at most 1/3 s.
struct PhysicsCase {
  const char* name;
  double frame_time;
  float time_scale;
  int frames;
  int expected_steps;
};
void PrintTo(const PhysicsCase& c, std::ostream* os) { *os << c.name; }

class PhysicsStepTest : public ::testing::TestWithParam<PhysicsCase> {};

TEST_P(PhysicsStepTest, StepCountFollowsScaledTime) {
  const PhysicsCase& param = GetParam();
  support::WorldFixture::register_class<StepCounter>("StepCounter");
  support::WorldFixture f([&](runtime::WorldConfig& c) { c.frame_time = param.frame_time; });
  f.open(R"({"format": 1, "objects": [{"name": "Body", "components": [{"class": "StepCounter"}]}]})");
  f.world().clock().set_time_scale(param.time_scale);
  auto& counter = f.component<StepCounter>("Body");
  int frames_off = 0;  // frames whose physics count strays from the even share
  for (int i = 0; i < param.frames; ++i) {
    const int before = counter.physics;
    f.world().step();
    if (param.frame_time == 0.02 && param.time_scale == 1.0f && counter.physics - before != 1) ++frames_off;
  }
  EXPECT_EQ(counter.physics, param.expected_steps);
  EXPECT_EQ(frames_off, 0);
  EXPECT_EQ(counter.frames, param.frames);
}

INSTANTIATE_TEST_SUITE_P(Frames, PhysicsStepTest,
                         ::testing::Values(PhysicsCase{"OnePerFrameAtTheFixedStep", 0.02, 1.0f, 1000, 1000},
                                           PhysicsCase{"EverySecondFrameAtHalfScale", 0.02, 0.5f, 1000, 500},
                                           PhysicsCase{"NoneAtTimeScaleZero", 0.02, 0.0f, 200, 0},
                                           PhysicsCase{"SeveralInALongFrame", 0.1, 1.0f, 10, 50},
                                           PhysicsCase{"LongFramesCappedAtAThirdOfASecond", 1.0, 1.0f, 3, 50}),
                         [](const ::testing::TestParamInfo<PhysicsCase>& p) { return std::string(p.param.name); });

}  // namespace
