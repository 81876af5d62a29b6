// The scheduler keeps each kind of wait in its own structure and reuses the
// state of ended routines; these are the cases those structures can get
// wrong: mixing the kinds back into one order, a wait whose routine ended
// while it was due, a handle outliving its routine's state, and an owner
// ending many routines.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/services.h"
#include "support/world_fixture.h"

namespace {

using platform::Routine;

std::vector<std::string>* fired = nullptr;

/// "Ping" notes its object's name in `fired`; "CancelOther" cancels the
/// invocations of `other`.
class QueueHost : public platform::Component {
 public:
  QueueHost* other = nullptr;
  void ping() {
    if (fired != nullptr) fired->push_back(game_object().name());
  }
  void cancel_other() {
    if (other != nullptr) other->cancel_invokes();
  }
  static void describe(platform::ClassBuilder<QueueHost>& c) {
    c.operation("Ping", &QueueHost::ping).operation("CancelOther", &QueueHost::cancel_other);
  }
};

Routine after_frame(std::vector<std::string>* out, std::string label) {
  co_await platform::next_frame();
  out->push_back(label);
}
Routine after_seconds(std::vector<std::string>* out, std::string label, double seconds) {
  co_await platform::wait_seconds(seconds);
  out->push_back(label);
}
Routine after_routine(std::vector<std::string>* out, std::string label, platform::RoutineHandle other) {
  co_await platform::wait_for(other);
  out->push_back(label);
}
/// Ends the given routines of `owner` when it resumes, then notes itself.
Routine stopper(std::vector<std::string>* out, platform::Component* owner) {
  co_await platform::next_frame();
  owner->stop_all_routines();
  out->push_back("stopper");
}
Routine at_once() { co_return; }
Routine two_frames(std::vector<std::string>* out) {
  co_await platform::next_frame();
  co_await platform::next_frame();
  out->push_back("ended in " + std::to_string(platform::clock().frame_count()));
}

class RoutineQueueTest : public ::testing::Test {
 public:
  void SetUp() override {
    support::WorldFixture::register_class<QueueHost>("QueueHost");
    f.open(R"({"format": 1, "objects": [
      {"name": "A", "components": [{"class": "QueueHost"}]},
      {"name": "B", "components": [{"class": "QueueHost"}]}]})");
    f.world().step();
  }
  QueueHost& a() { return f.component<QueueHost>("A"); }
  QueueHost& b() { return f.component<QueueHost>("B"); }
  support::WorldFixture f;
};

// Timed, next-frame and routine waits that are due in one pass resume in the
// order they began, whatever structure each was kept in.
TEST_F(RoutineQueueTest, DueWaitsOfEveryKindResumeInTheOrderTheyBegan) {
  std::vector<std::string> out;
  auto first = a().start_routine("t1", after_seconds(&out, "timed 0.01", 0.01));
  a().start_routine("f", after_frame(&out, "frame"));
  a().start_routine("w", after_routine(&out, "waits for timed 0.01", first));
  a().start_routine("t0", after_seconds(&out, "timed 0", 0.0));
  f.world().step();
  EXPECT_EQ(out, (std::vector<std::string>{"timed 0.01", "frame", "waits for timed 0.01", "timed 0"}));
}

// A routine ended by another one earlier in the same pass does not resume,
// although its timed wait was due; one waiting for it resumes in that pass
// when it comes later in the order, and one that began waiting before the
// end waits until the next pass sees the end.
TEST_F(RoutineQueueTest, DueTimerCancelledInThePassDoesNotResume) {
  std::vector<std::string> out;
  b().start_routine("stop", stopper(&out, &a()));
  auto timed = a().start_routine("timed", after_seconds(&out, "timed", 0.0));
  b().start_routine("later waiter", after_routine(&out, "waiter", timed));
  f.world().step();
  EXPECT_TRUE(timed.finished());
  EXPECT_EQ(out, (std::vector<std::string>{"stopper", "waiter"}));
  f.world().step_frames(3);
  EXPECT_EQ(out, (std::vector<std::string>{"stopper", "waiter"}));
}

// A wait for a routine that ends later in the same pass is over only in the
// next pass: the wait is decided at its turn, not when the pass ends.
TEST_F(RoutineQueueTest, WaitForARoutineEndingLaterInThePassResumesNextFrame) {
  std::vector<std::string> out;
  auto two = a().start_routine("two frames", two_frames(&out));
  b().start_routine("waiter", after_routine(&out, "waiter", two));
  const std::uint64_t began = f.world().clock().frame_count();
  f.world().step_frames(2);  // "two frames" waits again after the waiter, then ends
  EXPECT_TRUE(two.finished());
  EXPECT_EQ(out, (std::vector<std::string>{"ended in " + std::to_string(began + 2)}));
  f.world().step();
  EXPECT_EQ(out, (std::vector<std::string>{"ended in " + std::to_string(began + 2), "waiter"}));
}

// States are reused: a handle to an ended routine stays finished when its
// state runs a later routine, and a wait for it does not wait for the new one.
TEST_F(RoutineQueueTest, HandleToAnEndedRoutineStaysFinishedWhenItsStateIsReused) {
  std::vector<std::string> out;
  auto old_one = a().start_routine("now", at_once());
  ASSERT_TRUE(old_one.finished());
  auto new_one = a().start_routine("long", after_seconds(&out, "long", 100.0));
  EXPECT_FALSE(new_one.finished());
  EXPECT_TRUE(old_one.finished());
  b().start_routine("waiter", after_routine(&out, "waiter", old_one));
  EXPECT_EQ(out, (std::vector<std::string>{"waiter"}));
}

Routine waits_then_stops_own_owner(platform::Component* owner) {
  co_await platform::next_frame();
  owner->stop_all_routines();
  co_await platform::next_frame();  // never resumes
}
Routine fails_after_a_frame() {
  co_await platform::next_frame();
  throw std::runtime_error("gave up");
}
Routine waits_for_itself(platform::RoutineHandle* self) {
  co_await platform::next_frame();
  co_await platform::wait_for(*self);
}

// However a routine ends, its state goes back for reuse: starting and ending
// routines in that way over and over does not make more states.
struct EndingCase {
  const char* name;
  std::function<void(RoutineQueueTest&, std::vector<std::string>&)> round;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class RoutineEndingTest : public RoutineQueueTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(RoutineEndingTest, EndedRoutinesGiveTheirStatesBack) {
  std::vector<std::string> out;
  GetParam().round(*this, out);
  const std::size_t states = f.world().routines().state_count();
  for (int i = 0; i < 5; ++i) GetParam().round(*this, out);
  EXPECT_EQ(f.world().routines().state_count(), states);
  EXPECT_EQ(a().routine_count(), 0u);
  EXPECT_EQ(b().routine_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineEndingTest,
    ::testing::Values(
        EndingCase{"Finishes",
                   [](RoutineQueueTest& q, auto& out) {
                     q.a().start_routine("f", after_frame(&out, "f"));
                     q.f.world().step();
                   }},
        EndingCase{"StoppedByAnother",
                   [](RoutineQueueTest& q, auto& out) {
                     q.a().start_routine("t", after_seconds(&out, "t", 100.0));
                     q.b().start_routine("stop", stopper(&out, &q.a()));
                     q.f.world().step();
                   }},
        EndingCase{"StopsItsOwnOwner",
                   [](RoutineQueueTest& q, auto&) {
                     q.a().start_routine("self", waits_then_stops_own_owner(&q.a()));
                     q.f.world().step_frames(2);
                   }},
        EndingCase{"OwnerSwitchedOff",
                   [](RoutineQueueTest& q, auto& out) {
                     q.a().start_routine("f", after_frame(&out, "f"));
                     q.f.object("A").set_active(false);
                     q.f.object("A").set_active(true);
                     q.f.world().step();
                   }},
        EndingCase{"Fails",
                   [](RoutineQueueTest& q, auto&) {
                     q.a().start_routine("fails", fails_after_a_frame());
                     q.f.world().step();
                   }},
        EndingCase{"WaitsForItself", [](RoutineQueueTest& q, auto&) {
                     platform::RoutineHandle self;
                     self = q.a().start_routine("selfish", waits_for_itself(&self));
                     q.f.world().step();
                   }}),
    [](const ::testing::TestParamInfo<EndingCase>& p) { return std::string(p.param.name); });

// A handle may outlive its world (a test, a tool holding on to it): it then
// reads as finished, whether its routine had ended before or was cut short.
TEST(RoutineHandleTest, HandleOutlivesItsWorld) {
  support::WorldFixture::register_class<QueueHost>("QueueHost");
  std::vector<std::string> out;
  platform::RoutineHandle ended, waiting, copy;
  {
    support::WorldFixture world;
    world.open(R"({"format": 1, "objects": [{"name": "A", "components": [{"class": "QueueHost"}]}]})");
    world.world().step();
    auto& host = world.component<QueueHost>("A");
    ended = host.start_routine("now", at_once());
    waiting = host.start_routine("long", after_seconds(&out, "long", 100.0));
    copy = waiting;
    EXPECT_FALSE(waiting.finished());
  }
  EXPECT_TRUE(ended.finished());
  EXPECT_TRUE(waiting.finished());
  EXPECT_TRUE(copy.finished());
  waiting = platform::RoutineHandle();
  EXPECT_TRUE(copy.finished());
  EXPECT_TRUE(out.empty());
}

#ifdef HAUNTED_POISON_FRAMES
Routine exposes_a_local(volatile int** where) {
  volatile int local = 7;
  *where = &local;
  co_await platform::next_frame();
}

// Ended routines' frames stay with the scheduler's lists rather than the
// heap; the sanitizer still catches a use of one.
TEST_F(RoutineQueueTest, UseOfAnEndedRoutinesFrameIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  volatile int* inside = nullptr;
  a().start_routine("exposes", exposes_a_local(&inside));
  ASSERT_EQ(*inside, 7);
  f.world().step();
  EXPECT_EQ(a().routine_count(), 0u);
  EXPECT_DEATH((void)*inside, "use-after-poison");
}
#endif

// Many routines of one owner ending in one frame, some stopped before: the
// owner's count follows, and the survivors still resume.
TEST_F(RoutineQueueTest, OwnerCountsItsRoutinesThroughManyEnds) {
  std::vector<std::string> out;
  for (int i = 0; i < 200; ++i) a().start_routine("f", after_frame(&out, "f"));
  auto timed = a().start_routine("t", after_seconds(&out, "t", 0.1));
  EXPECT_EQ(a().routine_count(), 201u);
  f.world().step();
  EXPECT_EQ(out.size(), 200u);
  EXPECT_EQ(a().routine_count(), 1u);
  f.world().step_seconds(0.2);
  EXPECT_EQ(out.size(), 201u);
  EXPECT_TRUE(timed.finished());
  EXPECT_EQ(a().routine_count(), 0u);
}

// Many timed waits cancelled long before they are due: the heap does not keep
// them, and a later wait still resumes on time.
TEST_F(RoutineQueueTest, CancelledLongWaitsLeaveTheQueue) {
  std::vector<std::string> out;
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 100; ++i) a().start_routine("long", after_seconds(&out, "long", 1e6));
    a().stop_all_routines();
    f.world().step();
  }
  EXPECT_LT(f.world().routines().waiting_count(), 200u);
  a().start_routine("short", after_seconds(&out, "short", 0.05));
  f.world().step_seconds(0.1);
  EXPECT_EQ(out, (std::vector<std::string>{"short"}));
}

// Due invocations fire in the order they were scheduled, not of their due
// times; one cancelled by an earlier one in the same pass does not fire, and
// a repeating one keeps its turn.
TEST_F(RoutineQueueTest, DueInvocationsFireInScheduleOrderAndCancelledOnesDoNot) {
  std::vector<std::string> out;
  fired = &out;
  a().other = &b();
  b().invoke("Ping", 0.0f);                    // due first, fires second
  a().invoke("CancelOther", 0.01f);            // cancels b's other invocations below
  b().invoke_repeating("Ping", 0.0f, 0.02f);   // due, but cancelled by then
  a().invoke_repeating("Ping", 0.01f, 0.02f);  // keeps firing
  f.world().step();
  EXPECT_EQ(out, (std::vector<std::string>{"B", "A"}));
  f.world().step_frames(2);
  EXPECT_EQ(out, (std::vector<std::string>{"B", "A", "A", "A"}));
  fired = nullptr;
}

}  // namespace
