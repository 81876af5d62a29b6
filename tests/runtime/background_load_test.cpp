// Background loads read and build the scene file on a thread of their own;
// what that can get wrong: a file refused only once it is read, and a load
// dropped while its reader may still be at work.

#include <gtest/gtest.h>

#include <string>

#include "support/world_fixture.h"

namespace {

constexpr const char* first_scene = R"({"format": 1, "objects": [{"name": "F"}]})";
constexpr const char* second_scene = R"({"format": 1, "objects": [{"name": "S"}]})";

class BackgroundReadTest : public ::testing::TestWithParam<runtime::BackgroundReading> {
 protected:
  BackgroundReadTest()
      : f([](runtime::WorldConfig& c) {
          c.background_load_frames = 3;
          c.background_reading = GetParam();
        }) {}
  void SetUp() override {
    f.write_scene("first", first_scene);
    f.write_scene("second", second_scene);
    ASSERT_TRUE(f.world().open_scene("first"));
    f.world().step();
  }
  support::WorldFixture f;
};

// A file that is there but refused when read: the progress runs as usual,
// the load ends done and failed in the frame it would have been done,
// logged with the file's problem, and the scene stays.
TEST_P(BackgroundReadTest, FileRefusedWhenReadEndsTheLoadFailedAtItsDoneFrame) {
  struct Case {
    const char* name;
    const char* text;
    const char* logged;
  };
  for (const Case& c :
       {Case{"not JSON", "{\"format\": 1, \"objects\": [", "not valid JSON"},
        Case{"unknown class", R"({"format": 1, "objects": [{"name": "X", "components": [{"class": "Nope"}]}]})",
             "Nope"}}) {
    f.write_scene("broken", c.text);
    auto load = platform::scenes().load_in_background("broken");
    EXPECT_FALSE(load->failed()) << c.name << ": refused before it was read";
    f.world().step_frames(3);
    EXPECT_EQ(load->progress(), 0.9f) << c.name;
    EXPECT_FALSE(load->done()) << c.name;
    f.world().step();
    EXPECT_TRUE(load->done()) << c.name;
    EXPECT_TRUE(load->failed()) << c.name;
    EXPECT_EQ(f.log_count(c.logged), 1u) << c.name << ": " << ::testing::PrintToString(f.log_lines());
    f.world().step_frames(3);
    EXPECT_EQ(f.world().current_scene(), "first") << c.name;
  }
}

// Requests that replace a background load while its reader may still run:
// the one that wins is the scene shown, the dropped one never shows.
TEST_P(BackgroundReadTest, ReplacedWhileReadingTheLastRequestWins) {
  struct Case {
    const char* name;
    bool second_at_once;
  };
  for (const Case& c : {Case{"twice in the background, same frame", false}, Case{"then at once, same frame", true}}) {
    ASSERT_TRUE(f.world().open_scene("first"));
    auto dropped = platform::scenes().load_in_background("second");
    std::shared_ptr<platform::BackgroundLoad> winner;
    if (c.second_at_once) {
      platform::scenes().load("first");
    } else {
      winner = platform::scenes().load_in_background("second");
    }
    EXPECT_TRUE(dropped->done() && dropped->failed()) << c.name;
    const auto changes = f.world().scene_changes();
    f.world().step_frames(6);
    EXPECT_EQ(f.world().current_scene(), c.second_at_once ? "first" : "second") << c.name;
    EXPECT_EQ(f.world().scene_changes(), changes + 1) << c.name << ": only the winner replaces the scene";
    if (winner) {
      EXPECT_TRUE(winner->done() && !winner->failed()) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Reading, BackgroundReadTest,
                         ::testing::Values(runtime::BackgroundReading::on_a_thread,
                                           runtime::BackgroundReading::in_the_frame_loop),
                         [](const ::testing::TestParamInfo<runtime::BackgroundReading>& p) {
                           return p.param == runtime::BackgroundReading::on_a_thread ? "OnAThread" : "InTheFrameLoop";
                         });

}  // namespace
