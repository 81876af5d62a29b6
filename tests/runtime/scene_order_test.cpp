// The frame passes go over lists of running components kept in scene order
// as the scene changes; these cases are what keeping them (instead of
// rebuilding them from the tree) can get wrong.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/world_fixture.h"

namespace {

std::vector<std::string>* frame_log = nullptr;

/// Notes "<object> frame" and "<object> late" in frame_log; its hook runs
/// first in its frame step.
class Noter : public platform::Component {
 public:
  std::function<void(Noter&)> hook;
  void on_frame() override {
    if (hook) hook(*this);
    if (frame_log != nullptr) frame_log->push_back(game_object().name() + " frame");
  }
  void on_late_frame() override {
    if (frame_log != nullptr) frame_log->push_back(game_object().name() + " late");
  }
  static void describe(platform::ClassBuilder<Noter>&) {}
};

/// Has no steps of its own: the passes never need to look at it.
class Quiet : public platform::Component {
 public:
  static void describe(platform::ClassBuilder<Quiet>&) {}
};

class SceneOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::WorldFixture::register_class<Noter>("Noter");
    support::WorldFixture::register_class<Quiet>("Quiet");
    f.open(R"({"format": 1, "objects": [
      {"name": "A", "components": [{"class": "Noter"}], "children": [{"name": "A1", "components": [{"class": "Noter"}]}]},
      {"name": "B", "components": [{"class": "Quiet"}, {"class": "Noter"}]},
      {"name": "C", "components": [{"class": "Noter"}]}]})");
    f.world().step();
    frame_log = &log;
  }
  void TearDown() override { frame_log = nullptr; }
  Noter& noter(const std::string& path) { return f.component<Noter>(path); }
  /// The frame-step notes of the next frame.
  std::vector<std::string> next_frame_notes() {
    log.clear();
    f.world().step();
    std::vector<std::string> frames;
    for (const auto& line : log) {
      if (line.ends_with(" frame")) frames.push_back(line.substr(0, line.size() - 6));
    }
    return frames;
  }
  support::WorldFixture f;
  std::vector<std::string> log;
};

using Notes = std::vector<std::string>;

// A component switched off and on again by an earlier one in the same frame
// still has its frame step once, in its place; one earlier in the order,
// already past, does not get a second one.
TEST_F(SceneOrderTest, StoppedAndRestartedWithinTheFrameKeepsItsPlace) {
  struct Case {
    std::string name;
    std::function<void()> toggle;
  };
  auto toggle_component = [&](const std::string& path) {
    auto& other = noter(path);
    other.set_enabled(false);
    other.set_enabled(true);
  };
  auto toggle_object = [&](const std::string& path) {
    f.object(path).set_active(false);
    f.object(path).set_active(true);
  };
  const std::vector<Case> cases = {
      {"later component", [&] { toggle_component("C"); }},
      {"later object", [&] { toggle_object("B"); }},
      {"earlier component", [&] { toggle_component("A"); }},
      {"its own object", [&] { toggle_object("A/A1"); }},
  };
  for (const auto& c : cases) {
    noter("A/A1").hook = [&](Noter&) { c.toggle(); };
    EXPECT_EQ(next_frame_notes(), (Notes{"A", "A1", "B", "C"})) << c.name;
    noter("A/A1").hook = nullptr;
    EXPECT_EQ(next_frame_notes(), (Notes{"A", "A1", "B", "C"})) << c.name << ", the frame after";
  }
}

// Switched off by an earlier component: no frame step this frame, back in its
// place once it runs again.
TEST_F(SceneOrderTest, SwitchedOffLaterInTheFrameMissesItsStep) {
  noter("A").hook = [&](Noter&) { f.object("B").set_active(false); };
  EXPECT_EQ(next_frame_notes(), (Notes{"A", "A1", "C"}));
  noter("A").hook = nullptr;
  f.object("B").set_active(true);
  EXPECT_EQ(next_frame_notes(), (Notes{"A", "A1", "B", "C"}));
}

// New objects take their place in the tree, not the end of the order; moved
// and kept ones take their new place.
TEST_F(SceneOrderTest, SpawnedMovedAndKeptObjectsRunInTheirTreePlace) {
  f.object("A").create_child("A2").add_component<Noter>();
  f.object("B").create_child("B1").add_component<Noter>();
  f.world().step();  // their start steps
  EXPECT_EQ(next_frame_notes(), (Notes{"A", "A1", "A2", "B", "B1", "C"}));

  f.object("A/A1").set_parent(&f.object("C"));
  EXPECT_EQ(next_frame_notes(), (Notes{"A", "A2", "B", "B1", "C", "A1"}));

  platform::keep_across_scenes(f.object("C"));
  EXPECT_EQ(next_frame_notes(), (Notes{"C", "A1", "A", "A2", "B", "B1"}));

  platform::destroy_now(f.object("B"));
  EXPECT_EQ(next_frame_notes(), (Notes{"C", "A1", "A", "A2"}));
}

// Many objects spawned and destroyed among others in one frame: the passes
// keep the tree's order throughout.
TEST_F(SceneOrderTest, ManySpawnsAndDestructionsKeepTheOrder) {
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 50; ++i) {
      auto& parent = f.object(i % 2 == 0 ? "A" : "B");
      parent.create_child("S" + std::to_string(i)).add_component<Noter>();
    }
    f.world().step();
    Notes expected{"A", "A1"};
    for (int i = 0; i < 50; i += 2) expected.push_back("S" + std::to_string(i));
    expected.push_back("B");
    for (int i = 1; i < 50; i += 2) expected.push_back("S" + std::to_string(i));
    expected.push_back("C");
    EXPECT_EQ(next_frame_notes(), expected) << "round " << round;
    for (int i = 0; i < 50; ++i) platform::destroy(f.object((i % 2 == 0 ? "A/S" : "B/S") + std::to_string(i)));
    f.world().step();
    EXPECT_EQ(next_frame_notes(), (Notes{"A", "A1", "B", "C"})) << "round " << round;
  }
}

}  // namespace
