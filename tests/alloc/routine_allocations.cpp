// Heap allocations of routine starts, counted per thread by the replaced
// operator new of alloc/counting_new.cpp.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "alloc/counting_new.h"
#include "platform/registry.h"
#include "platform/routine.h"
#include "platform/services.h"
#include "support/world_fixture.h"

namespace {

using platform::Routine;

class AllocHost : public platform::Component {
 public:
  static void describe(platform::ClassBuilder<AllocHost>&) {}
};

/// Lives in a routine's frame: counts how many such frames were freed.
struct FrameSentinel {
  int* freed;
  explicit FrameSentinel(int* counter) : freed(counter) {}
  FrameSentinel(const FrameSentinel&) = delete;
  ~FrameSentinel() { ++*freed; }
};

Routine at_once() { co_return; }
Routine one_frame() { co_await platform::next_frame(); }
Routine short_wait() { co_await platform::wait_seconds(0.01); }
Routine waits_for(platform::RoutineHandle other) { co_await platform::wait_for(std::move(other)); }
Routine endless(int* freed) {
  FrameSentinel sentinel(freed);
  while (true) co_await platform::next_frame();
}
/// A frame larger than the pooled sizes: the buffer is alive across the wait.
Routine large_frame(int* sum) {
  std::array<char, alloc_test::large_block> buffer{};
  buffer[alloc_test::large_block - 1] = 1;
  co_await platform::next_frame();
  *sum += buffer[alloc_test::large_block - 1];
}

class RoutineAllocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::WorldFixture::register_class<AllocHost>("AllocHost");
    f.open(R"({"format": 1, "objects": [
      {"name": "Owner", "components": [{"class": "AllocHost"}]},
      {"name": "Other", "components": [{"class": "AllocHost"}]}]})");
    f.world().step_frames(2);
  }
  AllocHost& host(const char* path = "Other") { return f.component<AllocHost>(path); }
  support::WorldFixture f;
};

struct ShapeCase {
  const char* name;
  std::function<void(AllocHost&)> start;
  int frames;  // frames stepped after the start, by when it has ended
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class RoutineReuseTest : public RoutineAllocationTest, public ::testing::WithParamInterface<ShapeCase> {};

// A routine that ended leaves its frame and its state for the next start: a
// second round of the same routine allocates nothing, its frame steps included.
TEST_P(RoutineReuseTest, SecondRoundAllocatesNothing) {
  const ShapeCase& shape = GetParam();
  const auto round = [&] {
    shape.start(host());
    f.world().step_frames(shape.frames);
    EXPECT_EQ(host().routine_count(), 0u);
  };
  round();
  const std::uint64_t before = alloc_test::allocations();
  round();
  EXPECT_EQ(alloc_test::allocations() - before, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RoutineReuseTest,
    ::testing::Values(ShapeCase{"AtOnce", [](AllocHost& h) { h.start_routine("now", at_once()); }, 0},
                      ShapeCase{"NextFrame", [](AllocHost& h) { h.start_routine("frame", one_frame()); }, 1},
                      ShapeCase{"TimedWait", [](AllocHost& h) { h.start_routine("timed", short_wait()); }, 2},
                      ShapeCase{"WaitForAnother",
                                [](AllocHost& h) {
                                  auto first = h.start_routine("first", one_frame());
                                  h.start_routine("second", waits_for(first));
                                },
                                2},
                      // Longer than a string keeps without the heap: the state's buffer is reused.
                      ShapeCase{"LongName",
                                [](AllocHost& h) { h.start_routine("a routine with a rather long name", at_once()); },
                                0}),
    [](const ::testing::TestParamInfo<ShapeCase>& p) { return std::string(p.param.name); });

// Destroying an owner in the middle of its routines frees their frames into
// the lists: as many starts on another owner then take no new memory.
TEST_F(RoutineAllocationTest, OwnerDestructionFreesFramesForLaterStarts) {
  constexpr int count = 40;
  int freed = 0;
  for (int i = 0; i < count; ++i) host("Owner").start_routine("endless", endless(&freed));
  f.world().step_frames(2);
  platform::destroy_now(f.object("Owner"));
  EXPECT_EQ(freed, count);
  f.world().step();  // the routine pass drops the ended routines' waits

  int others_freed = 0;
  const std::uint64_t before = alloc_test::allocations();
  for (int i = 0; i < count; ++i) host().start_routine("endless", endless(&others_freed));
  EXPECT_EQ(alloc_test::allocations() - before, 0u);
  EXPECT_EQ(host().routine_count(), static_cast<std::size_t>(count));
  host().stop_all_routines();
  EXPECT_EQ(others_freed, count);
}

// Frames larger than the lists serve come from the global heap every time
// and go back to it when they end.
TEST_F(RoutineAllocationTest, LargeFramesUseTheGlobalHeap) {
  int sum = 0;
  host().start_routine("large", large_frame(&sum));
  f.world().step();
  for (int round = 0; round < 2; ++round) {
    const std::uint64_t before = alloc_test::allocations();
    const std::uint64_t frees_before = alloc_test::large_frees();
    host().start_routine("large", large_frame(&sum));
    EXPECT_EQ(alloc_test::allocations() - before, 1u) << round;
    f.world().step();
    EXPECT_EQ(alloc_test::large_frees() - frees_before, 1u) << round;
  }
  EXPECT_EQ(sum, 3);
}

}  // namespace
