// Heap allocations of the frames a level runs over and over: touches
// delivered every frame, objects with children switched off and on, colliders
// leaving and joining the physics world, a line typed character by character.
// Counted per thread by the replaced operator new of alloc/counting_new.cpp.
// Each case runs once to let buffers reach their size, then again counted: the
// second round must not touch the heap.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "alloc/counting_new.h"
#include "guidance/typewriter.h"
#include "platform/audio_source.h"
#include "platform/colliders.h"
#include "platform/registry.h"
#include "platform/widgets.h"
#include "support/world_fixture.h"

namespace {

/// Counts the touches it hears.
class TouchCounter : public platform::Component {
 public:
  int downs = 0;
  int ups = 0;
  void on_pointer_down(const platform::PointerEvent&) override { ++downs; }
  void on_pointer_up(const platform::PointerEvent&) override { ++ups; }
  static void describe(platform::ClassBuilder<TouchCounter>&) {}
};

/// Types lines into the Text beside it.
class Typist : public platform::Component {
 public:
  void type(std::string line) {
    start_routine("type", game::type_line(get_component<platform::Text>(), std::move(line)));
  }
  /// Types a line it does not own (a level's information line, kept by the level).
  void type_kept(const std::string& line) {
    start_routine("type", game::type_line(get_component<platform::Text>(), line));
  }
  static void describe(platform::ClassBuilder<Typist>&) {}
};

class FrameAllocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::WorldFixture::register_class<TouchCounter>("TouchCounter");
    support::WorldFixture::register_class<Typist>("Typist");
    f.open(R"({"format": 1, "objects": [
      {"name": "Stick", "components": [{"class": "TouchCounter"}, {"class": "TouchCounter"}, {"class": "TouchCounter"}]},
      {"name": "Panel", "children": [
        {"name": "A", "components": [{"class": "TouchCounter"}], "children": [{"name": "A1"}, {"name": "A2"}]},
        {"name": "B", "components": [{"class": "TouchCounter"}]},
        {"name": "C", "children": [{"name": "C1", "components": [{"class": "TouchCounter"}]}]}]},
      {"name": "Line", "components": [{"class": "Text"}, {"class": "Typist"}]},
      {"name": "Shot", "components": [{"class": "Rigidbody"}, {"class": "SphereCollider", "fields": {"radius": 0.2}}]},
      {"name": "Hazard", "components": [{"class": "BoxCollider", "fields": {"isTrigger": true}}]},
      {"name": "Ambient", "components": [{"class": "AudioSource"}]},
      {"name": "Dormant", "active": false, "position": [20, 0, 0],
       "components": [{"class": "SphereCollider", "fields": {"isTrigger": true}}]},
      {"name": "Asleep", "position": [-20, 0, 0], "components": [{"class": "BoxCollider", "enabled": false}]}]})");
    f.world().step_frames(2);
  }
  support::WorldFixture f;
};

// A held stick: a touch down and up queued and delivered every frame, to
// every component of the widget.
TEST_F(FrameAllocationTest, TouchesEveryFrameAllocateNothingOnceWarm) {
  platform::GameObject& stick = f.object("Stick");
  const auto round = [&] {
    for (int i = 0; i < 30; ++i) {
      f.world().queue_pointer_down(stick, platform::PointerEvent{0, {10.0f, 20.0f}});
      f.world().queue_pointer_up(stick, platform::PointerEvent{0, {10.0f, 20.0f}});
      f.world().step();
    }
  };
  round();
  const std::uint64_t before = alloc_test::allocations();
  round();
  EXPECT_EQ(alloc_test::allocations() - before, 0u);
  for (const auto& c : stick.components()) {
    const auto& counter = static_cast<const TouchCounter&>(*c);
    EXPECT_EQ(counter.downs, 60);
    EXPECT_EQ(counter.ups, 60);
  }
}

// A panel with children and grandchildren switched off and on again within
// frames, as the HUD and the level objects are during play.
TEST_F(FrameAllocationTest, SwitchingObjectsWithChildrenAllocatesNothingOnceWarm) {
  platform::GameObject& panel = f.object("Panel");
  const auto round = [&] {
    for (int i = 0; i < 10; ++i) {
      panel.set_active(false);
      f.world().step();
      panel.set_active(true);
      f.world().step();
    }
  };
  round();
  const std::uint64_t before = alloc_test::allocations();
  round();
  EXPECT_EQ(alloc_test::allocations() - before, 0u);
  for (const char* path : {"Panel/A", "Panel/B", "Panel/C/C1"}) {
    EXPECT_TRUE(f.object(path).components()[0]->runs()) << path;
  }
}

// A projectile and a hazard switched off and on again, as a launcher
// relaunches its projectile: the physics world drops and takes them back.
TEST_F(FrameAllocationTest, CollidersSwitchedOffAndOnAllocateNothingOnceWarm) {
  platform::GameObject& shot = f.object("Shot");
  platform::GameObject& hazard = f.object("Hazard");
  const auto round = [&] {
    for (int i = 0; i < 10; ++i) {
      shot.set_active(false);
      hazard.set_active(false);
      f.world().step();
      shot.set_active(true);
      hazard.set_active(true);
      f.world().step();
    }
  };
  round();
  const std::uint64_t before = alloc_test::allocations();
  round();
  EXPECT_EQ(alloc_test::allocations() - before, 0u);
}

// Colliders that did not run when the scene was loaded (their object switched
// off, or the component disabled) start running for the first time in play:
// the room for them was made at load.
TEST_F(FrameAllocationTest, AColliderThatFirstRunsInPlayAllocatesNothing) {
  struct Case {
    const char* object;
    bool whole_object;  // the object is switched on, else the component enabled
  };
  for (const Case& c : {Case{"Dormant", true}, Case{"Asleep", false}}) {
    platform::GameObject& object = f.object(c.object);
    auto& collider = object.need_component<platform::Collider>();
    const std::size_t running = f.world().physics().collider_count();
    const std::uint64_t before = alloc_test::allocations();
    if (c.whole_object) {
      object.set_active(true);
    } else {
      collider.set_enabled(true);
    }
    f.world().step();
    EXPECT_EQ(alloc_test::allocations() - before, 0u) << c.object;
    EXPECT_EQ(f.world().physics().collider_count(), running + 1) << c.object;
  }
}

// A source given clips at run time, as the ambient scares are: a clip whose
// name is longer than any the source has held before (but of a usual
// length) is copied in place, into both the clip and the last one played.
TEST_F(FrameAllocationTest, AClipLongerThanAnyBeforeIsGivenWithoutAllocating) {
  auto& source = f.component<platform::AudioSource>("Ambient");
  const std::vector<platform::AudioClip> clips = {
      {"horror/door_creak", 2.4f}, {"horror/whisper", 3.1f}, {"horror/footsteps_coming_down_the_long_hall", 4.0f}};
  source.clip = clips[0];
  source.play();
  f.world().step();
  const std::uint64_t before = alloc_test::allocations();
  for (const auto& clip : clips) {
    source.clip = clip;
    source.play();
    f.world().step();
  }
  EXPECT_EQ(alloc_test::allocations() - before, 0u);
  EXPECT_EQ(source.last_played().name, "horror/footsteps_coming_down_the_long_hall");
  EXPECT_EQ(source.play_count(), 4u);
}

// Starting to type a line the level keeps (an information zone entered
// again) copies the line into the routine's pooled frame, not onto the heap.
TEST_F(FrameAllocationTest, StartingToTypeAKeptLineAllocatesNothingOnceWarm) {
  const std::string line = "The back door is locked. Keys are kept in the kitchen, under the sink.";
  auto& typist = f.component<Typist>("Line");
  const auto round = [&] {
    typist.type_kept(line);
    f.world().step_seconds(2.0);
  };
  round();
  const std::uint64_t before = alloc_test::allocations();
  round();
  EXPECT_EQ(alloc_test::allocations() - before, 0u);
  EXPECT_EQ(f.component<platform::Text>("Line").text, line);
}

// Once a typing has started, its character steps append into room the line
// already has, to its last step that sets the whole line.
TEST_F(FrameAllocationTest, TypingALineAllocatesNothingAfterItsStart) {
  const std::string line = "The back door is locked. Keys are kept in the kitchen, under the sink.";
  auto& typist = f.component<Typist>("Line");
  // A first, short line: the scheduler's own lists reach their size.
  typist.type("Locked.");
  f.world().step_seconds(0.5);
  typist.type(line);
  const std::uint64_t before = alloc_test::allocations();
  f.world().step_seconds(2.0);
  EXPECT_EQ(alloc_test::allocations() - before, 0u);
  EXPECT_EQ(f.component<platform::Text>("Line").text, line);
  EXPECT_EQ(typist.routine_count(), 0u);
}

}  // namespace
