// Timed routines and invocations: when they resume, in which order, and
// what ends them.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/services.h"
#include "support/world_fixture.h"

namespace {

using platform::Routine;

/// A component that does nothing by itself; tests start routines on it and
/// hook its frame step. Its operation "Ping" notes the frame it was called in,
/// and counts the call in `ping_counter` too, which outlives the host.
class RoutineHost : public platform::Component {
 public:
  // Called from on_frame with this host; while it is empty, the frame step does nothing. It stays
  // installed until replaced, so a hook that must act once has to guard itself.
  std::function<void(RoutineHost&)> frame_hook;
  std::vector<std::uint64_t> pings;
  // Not owned. Null means calls are noted in `pings` alone; a test that must read the count after
  // the host is destroyed points this at a local of its own.
  int* ping_counter = nullptr;
  void on_frame() override {
    if (frame_hook) frame_hook(*this);
  }
  void ping() {
    pings.push_back(platform::clock().frame_count());
    if (ping_counter != nullptr) ++*ping_counter;
  }
  // Ties the string "Ping" to the method. `invoke` and `invoke_repeating` find the operation by
  // this name, and the test that asks for "Pnig" expects it as the nearest match.
  static void describe(platform::ClassBuilder<RoutineHost>& c) { c.operation("Ping", &RoutineHost::ping); }
};

std::uint64_t frame_now() { return platform::clock().frame_count(); }

/// Lives in a routine's frame: counts how many such frames were freed.
struct FrameSentinel {
  int* freed;
  explicit FrameSentinel(int* counter) : freed(counter) {}
  // A copy would run the destructor too and count one frame twice.
  FrameSentinel(const FrameSentinel&) = delete;
  ~FrameSentinel() { ++*freed; }
};

// Routines are free functions: their parameters live in the coroutine frame.
Routine note_after_frame(std::vector<std::string>* out, std::string label) {
  out->push_back(label + " began");
  co_await platform::next_frame();
  out->push_back(label + " resumed");
}

// Notes the frame number rather than the time, so tests can demand an exact frame. The vector
// belongs to the test and has to live until the routine ends.
Routine record_wait(std::vector<std::uint64_t>* resumed_at, double seconds) {
  co_await platform::wait_seconds(seconds);
  resumed_at->push_back(frame_now());
}

Routine label_after_seconds(std::vector<std::string>* out, std::string label, double seconds) {
  co_await platform::wait_seconds(seconds);
  out->push_back(label);
}

// The timed wait starts only once the first wait is over, so it is counted from the following
// frame: started in frame N with 0.04 s and frames of 0.02 s, it is due in N + 3.
Routine label_after_frame_then_seconds(std::vector<std::string>* out, std::string label, double seconds) {
  co_await platform::next_frame();
  co_await platform::wait_seconds(seconds);
  out->push_back(label);
}

// Never returns by itself. Its frame can only go away by being destroyed while suspended in the
// loop, so `*freed` becoming 1 shows that something outside ended it, and `*resumes` counts the
// frames it lived through.
Routine endless(int* freed, int* resumes) {
  FrameSentinel sentinel(freed);
  while (true) {
    co_await platform::next_frame();
    ++*resumes;
  }
}

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::WorldFixture::register_class<RoutineHost>("RoutineHost");
    f.open(R"({"format": 1, "objects": [
      {"name": "Parent", "children": [{"name": "Host", "components": [{"class": "RoutineHost"}]}]},
      {"name": "Other", "components": [{"class": "RoutineHost"}]}]})");
    f.world().step();  // past the start steps
  }
  RoutineHost& host() { return f.component<RoutineHost>("Parent/Host"); }
  /// Runs `body` inside the host's frame step of the next frame.
  void in_next_frame(std::function<void(RoutineHost&)> body) {
    once_ = std::move(body);
    // The lambda stays on the host, so later frames call it again; the empty `once_` then makes it
    // return at once.
    host().frame_hook = [this](RoutineHost& h) {
      if (!once_) return;
      // The body is moved out before it is called, and `once_` is cleared by hand because a
      // moved-from std::function is not guaranteed to be empty. Without that, a later frame could
      // run the body again.
      auto run = std::move(once_);
      once_ = nullptr;
      run(h);
    };
    f.world().step();
  }
  support::WorldFixture f;
  std::function<void(RoutineHost&)> once_;
};

TEST_F(RoutineTest, StartedRoutineRunsAtOnceToItsFirstWait) {
  std::vector<std::string> notes;
  host().start_routine("first", note_after_frame(&notes, "first"));
  EXPECT_EQ(notes, (std::vector<std::string>{"first began"}));
  EXPECT_EQ(host().routine_count(), 1u);
}

TEST_F(RoutineTest, NextFrameResumesInTheNextFrameAfterTheFrameSteps) {
  std::vector<std::string> notes;
  std::uint64_t began = 0;
  // Started from a frame step, the routine is already waiting when routines get their turn later
  // in the same frame. That is the case in which resuming too early would show.
  in_next_frame([&](RoutineHost& h) {
    began = frame_now();
    h.start_routine("r", note_after_frame(&notes, "r"));
  });
  // Routines run after the frame steps, yet not in the frame the wait began.
  EXPECT_EQ(notes, (std::vector<std::string>{"r began"}));
  f.world().step();
  EXPECT_EQ(notes, (std::vector<std::string>{"r began", "r resumed"}));
  EXPECT_EQ(f.world().clock().frame_count(), began + 1);
}

TEST_F(RoutineTest, TinyWaitNeverEndsInTheFrameItBegan) {
  // A wait of 0.0 is due at the very moment it begins, so its due time alone would not keep it
  // from ending in its own frame. The other two are shorter than one frame.
  for (double seconds : {0.0, 1e-9, 0.001}) {
    std::vector<std::uint64_t> resumed;
    std::uint64_t began = 0;
    in_next_frame([&](RoutineHost& h) {
      began = frame_now();
      h.start_routine("tiny", record_wait(&resumed, seconds));
    });
    EXPECT_TRUE(resumed.empty()) << seconds;
    f.world().step();
    EXPECT_EQ(resumed, (std::vector<std::uint64_t>{began + 1})) << seconds;
  }
}

// `frames` is the smallest n for which n * frame_time * time_scale reaches `seconds`. At half
// scale, 100 * 0.02 * 0.5 = 1.0; for 0.05 s, two frames of 0.02 give 0.04, which is short, and
// three give 0.06.
struct WaitCase {
  const char* name;
  double frame_time;
  float time_scale;
  double seconds;
  int frames;  // frames after the frame the wait began in which it resumes
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitSecondsTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitSecondsTest, ResumesAfterTheScaledTimeHasPassed) {
  const WaitCase& param = GetParam();
  support::WorldFixture::register_class<RoutineHost>("RoutineHost");
  support::WorldFixture f([&](runtime::WorldConfig& c) { c.frame_time = param.frame_time; });
  f.open(R"({"format": 1, "objects": [{"name": "Host", "components": [{"class": "RoutineHost"}]}]})");
  f.world().clock().set_time_scale(param.time_scale);
  f.world().step_frames(7);  // not at time zero
  std::vector<std::uint64_t> resumed;
  std::uint64_t began = 0;
  auto& h = f.component<RoutineHost>("Host");
  bool started = false;
  h.frame_hook = [&](RoutineHost& self) {
    // The hook runs in every later frame too; without this flag each would start another wait and
    // overwrite `began`.
    if (started) return;
    started = true;
    began = frame_now();
    self.start_routine("wait", record_wait(&resumed, param.seconds));
  };
  f.world().step();
  // The step above ran the frame in which the wait began, and this adds frames - 1 more. For a
  // case of 3 frames: two here with nothing resumed yet, and the step after the check is the
  // third.
  for (int i = 1; i < param.frames; ++i) f.world().step();
  EXPECT_TRUE(resumed.empty()) << "resumed one frame early";
  f.world().step();
  EXPECT_EQ(resumed, (std::vector<std::uint64_t>{began + static_cast<std::uint64_t>(param.frames)}));
}

INSTANTIATE_TEST_SUITE_P(Timing, WaitSecondsTest,
                         ::testing::Values(WaitCase{"OneSecondIsFiftyFrames", 0.02, 1.0f, 1.0, 50},
                                           WaitCase{"HalfScaleDoublesIt", 0.02, 0.5f, 1.0, 100},
                                           WaitCase{"LongerFrames", 0.05, 1.0f, 1.0, 20},
                                           WaitCase{"PartFrameRoundsUp", 0.02, 1.0f, 0.05, 3}),
                         [](const ::testing::TestParamInfo<WaitCase>& p) { return std::string(p.param.name); });

TEST_F(RoutineTest, WaitsNeverEndAtTimeScaleZero) {
  std::vector<std::uint64_t> resumed;
  f.world().clock().set_time_scale(0.0f);
  // The wait begins at the frozen time, and the 500 frames add nothing to it. Once the scale is 1
  // again, the full 1.0 s is still left: 50 frames of 0.02 s.
  host().start_routine("frozen", record_wait(&resumed, 1.0));
  f.world().step_frames(500);
  EXPECT_TRUE(resumed.empty());
  f.world().clock().set_time_scale(1.0f);
  f.world().step_frames(50);
  EXPECT_EQ(resumed.size(), 1u);
}

// A bad time scale freezes time like 0 does; it must not poison the clock,
// or no timed wait would ever end again.
TEST_F(RoutineTest, BadTimeScalesFreezeTimeUntilAGoodOneIsSet) {
  // NaN compares false with every number, so a test such as `scale < 0` would let it pass; that is
  // why it is tried as well as a negative value. Both passes use the same clock, so lasting damage
  // from the first would show in the second.
  for (float scale : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    std::vector<std::uint64_t> resumed;
    f.world().clock().set_time_scale(scale);
    EXPECT_EQ(platform::clock().time_scale(), 0.0f) << scale;
    const double before = platform::clock().time();
    host().start_routine("frozen", record_wait(&resumed, 0.1));
    f.world().step_frames(20);
    EXPECT_EQ(platform::clock().time(), before) << scale;
    EXPECT_TRUE(resumed.empty()) << scale;
    f.world().clock().set_time_scale(1.0f);
    f.world().step_frames(5);
    EXPECT_EQ(resumed.size(), 1u) << scale;
  }
}

TEST_F(RoutineTest, ResumeOrderIsTheOrderTheyBeganWaiting) {
  std::vector<std::string> order;
  in_next_frame([&](RoutineHost& h) {
    // "late" was started first but begins its timed wait a frame later.
    h.start_routine("late", label_after_frame_then_seconds(&order, "late", 0.04));
    // These three begin their waits in frame N and are due in N + 3, as "late" is. "other" belongs
    // to another component yet keeps its place between the two, so the order holds across owners.
    h.start_routine("early", label_after_seconds(&order, "early", 0.06));
    f.component<RoutineHost>("Other").start_routine("other", label_after_seconds(&order, "other", 0.06));
    h.start_routine("second", label_after_seconds(&order, "second", 0.06));
  });
  f.world().step_frames(2);
  EXPECT_TRUE(order.empty());
  f.world().step();  // all four are due in this frame
  EXPECT_EQ(order, (std::vector<std::string>{"early", "other", "second", "late"}));
}

Routine waits_for_inner(platform::Component* owner, std::vector<std::string>* out) {
  platform::RoutineHandle inner = owner->start_routine("inner", label_after_seconds(out, "inner", 0.1));
  out->push_back("outer waits");
  co_await platform::wait_for(inner);
  out->push_back("outer resumed");
  co_await platform::wait_for(inner);  // already ended: goes straight on
  out->push_back("outer done");
}

TEST_F(RoutineTest, RoutineWaitsForAnotherToEnd) {
  std::vector<std::string> notes;
  auto handle = host().start_routine("outer", waits_for_inner(&host(), &notes));
  // The inner wait of 0.1 s takes five frames of 0.02 s, so four are too few. The next check comes
  // after the sixth, which leaves open whether the outer routine goes on in the frame the inner
  // one ends or in the next.
  f.world().step_frames(4);
  EXPECT_EQ(notes, (std::vector<std::string>{"outer waits"}));
  EXPECT_FALSE(handle.finished());
  f.world().step_frames(2);
  EXPECT_EQ(notes, (std::vector<std::string>{"outer waits", "inner", "outer resumed", "outer done"}));
  EXPECT_TRUE(handle.finished());
  EXPECT_EQ(host().routine_count(), 0u);
}

// Takes a pointer because the handle does not exist yet when the argument is built: start_routine
// returns it only after the routine has run to its first wait.
Routine wait_for_handle(platform::RoutineHandle* awaited, int* freed, std::vector<std::string>* out,
                        std::string label) {
  FrameSentinel sentinel(freed);
  // Gives the caller time to store the handle; `*awaited` is read only after this.
  co_await platform::next_frame();
  out->push_back(label + " waits");
  co_await platform::wait_for(*awaited);
  out->push_back(label + " resumed");
}

// A wait that can never end, because it leads back to the waiting routine,
// fails that routine with a logged line instead of keeping it forever.
TEST_F(RoutineTest, WaitingInACircleFailsTheRoutineThatClosesIt) {
  int freed = 0;
  std::vector<std::string> notes;
  platform::RoutineHandle self;
  self = host().start_routine("selfish", wait_for_handle(&self, &freed, &notes, "selfish"));
  f.world().step_frames(3);
  EXPECT_EQ(notes, (std::vector<std::string>{"selfish waits"}));
  EXPECT_TRUE(self.finished());
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(host().routine_count(), 0u);
  EXPECT_EQ(f.log_count("RoutineHost.selfish on 'Parent/Host': the routine waits for itself to end"), 1u)
      << ::testing::PrintToString(f.log_lines());

  // "first" waits for "second", which then waits for "first": "second"
  // fails, and so "first" goes on.
  notes.clear();
  platform::RoutineHandle first, second;
  first = host().start_routine("first", wait_for_handle(&second, &freed, &notes, "first"));
  // When "first" begins its wait, "second" is not yet waiting for another routine, so nothing is
  // wrong. The wait of "second" then leads through "first" back to itself, and that one is
  // refused.
  second = host().start_routine("second", wait_for_handle(&first, &freed, &notes, "second"));
  f.world().step_frames(3);
  EXPECT_EQ(notes, (std::vector<std::string>{"first waits", "second waits", "first resumed"}));
  EXPECT_TRUE(first.finished());
  EXPECT_TRUE(second.finished());
  // One from "selfish" and two from this pair: "second" by failing, "first" by running to its end.
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(host().routine_count(), 0u);
  EXPECT_EQ(f.log_count("RoutineHost.second on 'Parent/Host': the routine waits for itself to end"), 1u);
}

// Every way a routine's owner can stop running ends the routine for good and
// frees its frame; running again does not bring it back.
struct EndCase {
  const char* name;
  std::function<void(support::WorldFixture&, RoutineHost&)> end;
  std::function<void(support::WorldFixture&, RoutineHost&)> restore;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RoutineEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(RoutineEndTest, EndsTheRoutineAndFreesItsFrame) {
  support::WorldFixture::register_class<RoutineHost>("RoutineHost");
  support::WorldFixture f;
  f.open(R"({"format": 1, "objects": [
    {"name": "Parent", "children": [{"name": "Host", "components": [{"class": "RoutineHost"}]}]}]})");
  f.world().step();
  auto& h = f.component<RoutineHost>("Parent/Host");
  int freed = 0;
  int resumes = 0;
  auto handle = h.start_routine("endless", endless(&freed, &resumes));
  // Two resumes first prove that the routine was running, so the unchanged count at the end means
  // that it was stopped.
  f.world().step_frames(2);
  ASSERT_EQ(resumes, 2);

  GetParam().end(f, h);
  // Checked before the next step: in these cases the frame is freed at once, not at the end of a
  // frame.
  EXPECT_EQ(freed, 1);
  EXPECT_TRUE(handle.finished());
  EXPECT_EQ(h.routine_count(), 0u);
  GetParam().restore(f, h);
  f.world().step_frames(3);
  EXPECT_EQ(resumes, 2);
}

auto nothing = [](support::WorldFixture&, RoutineHost&) {};

// ParentSwitchedOff changes neither the host's own object nor its component; the ending has to
// reach the host from further up the tree.
INSTANTIATE_TEST_SUITE_P(
    Owner, RoutineEndTest,
    ::testing::Values(EndCase{"ObjectSwitchedOff", [](auto& f, auto&) { f.object("Parent/Host").set_active(false); },
                              [](auto& f, auto&) { f.object("Parent/Host").set_active(true); }},
                      EndCase{"ComponentDisabled", [](auto&, auto& h) { h.set_enabled(false); },
                              [](auto&, auto& h) { h.set_enabled(true); }},
                      EndCase{"ParentSwitchedOff", [](auto& f, auto&) { f.object("Parent").set_active(false); },
                              [](auto& f, auto&) { f.object("Parent").set_active(true); }},
                      EndCase{"StopAllRoutines", [](auto&, auto& h) { h.stop_all_routines(); }, nothing},
                      EndCase{"ObjectDestroyedAtOnce",
                              [](auto& f, auto&) { platform::destroy_now(f.object("Parent")); }, nothing}),
    [](const ::testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

// The frame holds `out` and the sentinel, and a coroutine may only be destroyed while suspended.
// Freeing it therefore has to wait until this code reaches its next co_await, even though the
// owner stops in the middle of the resume.
Routine switch_off_own_object(RoutineHost* self, int* freed, std::vector<std::string>* out) {
  FrameSentinel sentinel(freed);
  co_await platform::next_frame();
  self->game_object().set_active(false);
  // Still inside this resume: the code up to the next wait runs, then the
  // routine is gone.
  out->push_back("after switching off");
  co_await platform::next_frame();
  out->push_back("never");
}

Routine destroy_own_object(RoutineHost* self, int* freed, std::vector<std::string>* out) {
  FrameSentinel sentinel(freed);
  co_await platform::next_frame();
  // `self` must not be used after this line, as the object goes at once; the lines below use only
  // values held in the coroutine frame.
  platform::destroy_now(self->game_object());
  out->push_back("after destroying");
  // Would be due in the next frame, so "never" staying absent shows that a due wait is dropped
  // with its owner.
  co_await platform::wait_seconds(0.0);
  out->push_back("never");
}

TEST_F(RoutineTest, RoutineThatSwitchesOffItsOwnObjectEnds) {
  int freed = 0;
  std::vector<std::string> notes;
  host().start_routine("self-off", switch_off_own_object(&host(), &freed, &notes));
  f.world().step_frames(3);
  EXPECT_EQ(notes, (std::vector<std::string>{"after switching off"}));
  EXPECT_EQ(freed, 1);
  f.object("Parent/Host").set_active(true);
  f.world().step_frames(2);
  EXPECT_EQ(notes.size(), 1u);
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnObjectEnds) {
  int freed = 0;
  std::vector<std::string> notes;
  host().start_routine("self-destroy", destroy_own_object(&host(), &freed, &notes));
  f.world().step_frames(3);
  EXPECT_EQ(notes, (std::vector<std::string>{"after destroying"}));
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(f.world().find("Parent/Host"), nullptr);
}

TEST_F(RoutineTest, DeferredDestructionEndsRoutinesAtFrameEnd) {
  int freed = 0;
  int resumes = 0;
  in_next_frame([&](RoutineHost& h) {
    h.start_routine("endless", endless(&freed, &resumes));
    // `destroy`, unlike `destroy_now`, takes effect at the end of the frame. The routine began in
    // this frame and so could not resume before its owner went, hence zero resumes.
    platform::destroy(h.game_object());
    EXPECT_EQ(freed, 0);  // still alive for the rest of this frame
  });
  EXPECT_EQ(freed, 1);
  f.world().step_frames(3);
  EXPECT_EQ(resumes, 0);
}

TEST_F(RoutineTest, StoppedComponentCannotStartRoutines) {
  std::vector<std::string> notes;
  host().set_enabled(false);
  // The empty list shows that calling a routine function runs none of its body; start_routine does
  // that, and it declines here.
  auto handle = host().start_routine("refused", note_after_frame(&notes, "refused"));
  EXPECT_TRUE(notes.empty());
  EXPECT_TRUE(handle.finished());
  EXPECT_EQ(f.log_count("RoutineHost.refused: routine not started"), 1u);
}

TEST_F(RoutineTest, InvocationsSurviveStopAllRoutines) {
  const std::uint64_t now = f.world().clock().frame_count();
  host().invoke("Ping", 0.1f);
  host().stop_all_routines();
  f.world().step_frames(10);
  EXPECT_EQ(host().pings, (std::vector<std::uint64_t>{now + 5}));
}

TEST_F(RoutineTest, RepeatingInvocationKeepsItsPeriodUntilTheComponentIsDestroyed) {
  const std::uint64_t now = f.world().clock().frame_count();
  // First after 0.1 s, then every 0.2 s: frames 5, 15 and 25. The next would be 35, past the 30
  // stepped here.
  host().invoke_repeating("Ping", 0.1f, 0.2f);
  f.world().step_frames(30);
  EXPECT_EQ(host().pings, (std::vector<std::uint64_t>{now + 5, now + 15, now + 25}));

  auto& other = f.component<RoutineHost>("Other");
  int other_pings = 0;
  other.ping_counter = &other_pings;
  other.invoke_repeating("Ping", 0.0f, 0.02f);
  f.world().step_frames(2);
  EXPECT_EQ(other_pings, 2);
  platform::destroy_now(f.object("Other"));
  f.world().step_frames(5);
  EXPECT_EQ(other_pings, 2) << "a destroyed component's invocation still fired";
  EXPECT_TRUE(f.log_lines().empty()) << ::testing::PrintToString(f.log_lines());
}

// Each firing is due a whole period after the last one was due, not after the
// frame it fired in: with frames that do not divide the period, firing late
// must not push the next one later.
TEST_F(RoutineTest, RepeatingInvocationDoesNotDriftWhenFramesDoNotDivideItsPeriod) {
  f.world().set_frame_time(0.03);
  const std::uint64_t now = f.world().clock().frame_count();
  host().invoke_repeating("Ping", 0.1f, 0.1f);
  f.world().step_frames(34);  // 1.02 s
  // Due at 0.1 k s: the first frame whose time (0.03 n s) has reached it.
  std::vector<std::uint64_t> expected;
  // The third firing is due at 0.3 s, exactly frame 10, so rounding must not push it to 11.
  // Counted from the firing frames instead, the list would begin 4, 8, 12, because each 0.1 s
  // would take four frames.
  for (std::uint64_t n : {4, 7, 10, 14, 17, 20, 24, 27, 30, 34}) expected.push_back(now + n);
  EXPECT_EQ(host().pings, expected);
}

TEST_F(RoutineTest, InvocationsCountScaledTime) {
  const std::uint64_t now = f.world().clock().frame_count();
  f.world().clock().set_time_scale(0.5f);
  host().invoke("Ping", 0.1f);
  // At half scale each frame adds 0.01 s, so 0.1 s takes ten frames; the two extra frames show
  // that it fires once.
  f.world().step_frames(12);
  EXPECT_EQ(host().pings, (std::vector<std::uint64_t>{now + 10}));
}

TEST_F(RoutineTest, InvokingAnOperationTheClassLacksIsReportedWhenAsked) {
  // Both log checks come before any step, so the name is checked by `invoke` itself. The ten
  // frames after them pass the due time of five, to show that nothing is called or logged then.
  host().invoke("Pnig", 0.1f);
  EXPECT_EQ(f.log_count("RoutineHost.Pnig"), 1u);
  EXPECT_EQ(f.log_count("no such operation on RoutineHost; did you mean 'Ping'?"), 1u);
  f.world().step_frames(10);
  EXPECT_TRUE(host().pings.empty());
  EXPECT_EQ(f.log_count("RoutineHost.Pnig"), 1u) << "reported again when it came due";
}

}  // namespace
