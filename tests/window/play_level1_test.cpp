// Level 1 played from the splash screen to the win in the window, by touch
// alone: taps on the menus' buttons, the objectives' OK, then a thumb on the
// stick and a finger on the touch field to walk to the key and the back door
// (the route of tests/scenarios/playthroughs/level1_key_and_door.json), and
// taps on the context buttons where the layout puts them. Screenshots at the
// objectives, in play and at the win are checked by probes: a panel's colour
// inside its laid-out rectangle, the colour of what the camera's centre ray
// hits at the screen's centre, the door leaf's pixels changing as it opens.

#include <gtest/gtest.h>

#include "app/replay.h"
#include "app/run_recorder.h"
#include "app/scenario_kinds.h"
#include "app/scenario_moves.h"
#include "platform/audio_source.h"
#include "platform/game_object.h"
#include "runtime/world.h"
#include "tests/window/probes.h"
#include "tests/window/window_driver.h"

namespace window_test {
namespace {

using app::scenario_detail::ObjectRef;
using app::scenario_detail::Step;

// A scripted move of the kind named `kind` ("walk_to", "look_at").
Step move(std::string_view kind, const std::string& target, float radius = 1.0f) {
  Step step;
  for (const auto& row : app::scenario_detail::step_kinds()) {
    if (row.name == kind) step.kind = &row;
  }
  step.object = ObjectRef{target, {}, {}, {}, {}};
  step.radius = radius;
  step.seconds = 30;
  return step;
}

#define PLAY_MOVE(driver, step)                                                           \
  do {                                                                                    \
    SdlFingers fingers(driver);                                                           \
    std::string error;                                                                    \
    ASSERT_TRUE(app::scenario_detail::perform_move(driver.world(), step, fingers, error)) \
        << step.object->path << ": " << error;                                            \
  } while (false)

TEST(WindowPlay, Level1FromTheSplashToTheWinByTouch) {
  // The window's recording of the run, kept past the client: a replay's world
  // is the process's only one (the game's single instances are process-wide).
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "haunted-window-level1.hrec";
  std::uint64_t frames = 0;
  {
    WindowDriver d("Splash", {{"UnlockedLevel", 1}});
    d.frames(10);
    keep_for_docs(d.screenshot(), "splash");
    ASSERT_TRUE(d.until([&] { return d.world().current_scene() == "MainMenu"; }, 5)) << "the splash never ended";
    d.frames(5);
    {
      const client::Screenshot shot = d.screenshot();
      keep_for_docs(shot, "main_menu");
      EXPECT_PROBE(panel_colour_inside(d, shot, "Canvas/Play"), shot, "main_menu");
    }
    ASSERT_TRUE(d.tap("Canvas/Play"));
    ASSERT_TRUE(d.until([&] { return d.world().current_scene() == "LevelSelection"; }, 5));
    d.frames(5);
    keep_for_docs(d.screenshot(), "level_selection");
    ASSERT_TRUE(d.tap("Canvas/Levels/Level1"));
    ASSERT_TRUE(d.until([&] { return d.world().current_scene() == "GamePlay"; }, 10)) << "level 1 never opened";

    // The objectives' OK comes up once the opening's lines are done.
    ASSERT_TRUE(d.until([&] { return d.shown("HUD/ObjectivesPanel/OK"); }, 15)) << "no OK on the objectives";
    {
      const client::Screenshot shot = d.screenshot();
      keep_for_docs(shot, "objectives");
      EXPECT_PROBE(panel_colour_inside(d, shot, "HUD/ObjectivesPanel"), shot, "objectives");
    }
    ASSERT_TRUE(d.tap("HUD/ObjectivesPanel/OK"));
    ASSERT_TRUE(d.until([&] { return d.shown("HUD/Controls") && !d.shown("HUD/ObjectivesPanel"); }, 3));
    d.frames(5);
    {
      const client::Screenshot shot = d.screenshot();
      keep_for_docs(shot, "in_play");
      EXPECT_PROBE(gaze_surface_at_centre(d, shot), shot, "in_play");
    }

    PLAY_MOVE(d, move("walk_to", "Environment/Doorways/Hall-Kitchen", 3.0f));
    PLAY_MOVE(d, move("walk_to", "Levels/Level1/KitchenKey", 7.5f));
    PLAY_MOVE(d, move("look_at", "Levels/Level1/KitchenKey"));
    d.frame();
    ASSERT_TRUE(d.tap("HUD/Controls/ButtonBar/Pick")) << "no Pick button when facing the key";
    ASSERT_TRUE(d.until([&] { return !d.shown("Levels/Level1/KitchenKey"); }, 1)) << "the key was not picked";

    PLAY_MOVE(d, move("walk_to", "Levels/Level1/BackDoor", 10.0f));
    PLAY_MOVE(d, move("look_at", "Levels/Level1/BackDoor"));
    d.frame();
    const client::Screenshot closed = d.screenshot();
    keep_for_docs(closed, "in_play_door");
    ASSERT_TRUE(d.tap("HUD/Controls/ButtonBar/Open")) << "no Open button when facing the door";
    d.frames(20);
    const client::Screenshot opening = d.screenshot();
    EXPECT_PROBE(door_leaf_moved(d, closed, opening, "Levels/Level1/BackDoor"), opening, "door_opening");

    ASSERT_TRUE(d.until([&] { return d.shown("HUD/WinPanel"); }, 5)) << "no win panel";
    d.frames(10);
    const client::Screenshot won = d.screenshot();
    keep_for_docs(won, "win_panel");
    EXPECT_PROBE(panel_colour_inside(d, won, "HUD/WinPanel"), won, "win_panel");

    // Every clip the level's sources played was started in the mixer, which
    // SDL's audio device (the dummy driver here) kept pulling.
    const client::FrontEnd& front = d.app().front_end();
    ASSERT_NE(front.audio_device(), nullptr);
    EXPECT_TRUE(front.audio_device()->open()) << front.audio_device()->problem();
    int played = 0;
    for (const platform::AudioSource* source : d.world().find_all<platform::AudioSource>()) {
      if (source->play_count() == 0) continue;
      ++played;
      EXPECT_GE(front.audio().starts(source->last_played().name), 1u)
          << source->game_object().path() << " played " << source->last_played().name << " unheard";
    }
    EXPECT_GT(played, 0) << "the level played no clip: nothing to hear";
    EXPECT_GT(front.mixer().frames_mixed(), 0u);

    // What F9 writes.
    ASSERT_EQ(d.app().write_recording(file), "");
    frames = d.app().recorder().frames();
  }

  // It replays headlessly to the same states.
  std::string problem;
  const std::optional<app::Recording> recording = app::read_recording_file(file, problem);
  std::filesystem::remove(file);
  ASSERT_TRUE(recording) << problem;
  app::ReplaySettings settings;
  settings.content_dir = HAUNTED_CONTENT_DIR;
  const app::ReplayOutcome outcome = app::replay_recording(*recording, settings);
  EXPECT_EQ(outcome.status, app::ReplayOutcome::Status::equal) << outcome.message;
  EXPECT_EQ(outcome.frames, frames);
  EXPECT_GE(outcome.checkpoints, frames / app::default_hash_interval);
}

}  // namespace
}  // namespace window_test
