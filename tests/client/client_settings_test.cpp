// The client's own settings: the captions read from content and shown for a
// clip's length, the buzz a clip asks for, and the stick under either thumb.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "client/audio/captions.h"
#include "client/prefs/client_settings.h"
#include "platform/game_object.h"
#include "platform/rect_transform.h"
#include "runtime/world.h"
#include "support/scratch_dir.h"
#include "support/world_fixture.h"

namespace {

// The game's own file loads, and each clip it names carries a caption.
TEST(Captions, ContentFileLoads) {
  client::Captions captions;
  std::string error;
  ASSERT_TRUE(captions.load(std::string(HAUNTED_CONTENT_DIR) + "/captions.json", &error)) << error;
  captions.started("player/hit", 0.6f);
  EXPECT_EQ(captions.current(), "[you are hit]");
  EXPECT_GT(captions.take_vibration(), 0);
}

// Bad files name the file, the JSON path and the problem, and keep no cues.
TEST(Captions, BadFilesSayWhereAndWhat) {
  struct Case {
    const char* text;
    const char* message;  // after the file's name
  };
  for (const Case& c : {
           Case{"{\"clips\": ", ": not valid JSON"},
           Case{"[]", ": /clips: expected an object of clip names"},
           Case{R"({"clips": {"a/b": 3}})", ": /clips/a/b: expected an object with \"caption\""},
           Case{R"({"clips": {"a/b": {"caption": 3}}})", ": /clips/a/b/caption: expected a string"},
           Case{R"({"clips": {"a/b": {"vibrate_ms": -1}}})",
                ": /clips/a/b/vibrate_ms: expected whole milliseconds from 0 to 2000"},
           Case{R"({"clips": {"a/b": {"vibrate_ms": 0.5}}})",
                ": /clips/a/b/vibrate_ms: expected whole milliseconds from 0 to 2000"},
       }) {
    support::ScratchDir dir;
    const auto file = dir.path() / "captions.json";
    std::ofstream(file) << c.text;
    client::Captions captions;
    captions.set_cue("a/b", {"kept before", 0});
    std::string error;
    EXPECT_FALSE(captions.load(file, &error)) << c.text;
    EXPECT_EQ(error, file.string() + c.message) << c.text;
    captions.started("a/b", 1.0f);
    EXPECT_EQ(captions.current(), "kept before") << "a refused file replaced the cues: " << c.text;
  }
}

// A caption stays for its clip's length (a short clip's for a glance's), the
// next clip's replaces it, and a clip without a caption leaves it be.
TEST(Captions, ShownForTheClipsLength) {
  client::Captions captions;
  captions.set_cue("long", {"[long]", 0});
  captions.set_cue("short", {"[short]", 0});
  captions.set_cue("buzz", {"", 120});
  EXPECT_EQ(captions.current(), "");
  captions.started("long", 4.0f);
  captions.advance(3.9);
  EXPECT_EQ(captions.current(), "[long]");
  captions.advance(0.2);
  EXPECT_EQ(captions.current(), "");
  captions.started("short", 0.2f);
  captions.advance(1.0);
  EXPECT_EQ(captions.current(), "[short]") << "a short clip's caption must stay long enough to read";
  captions.started("buzz", 0.1f);
  captions.started("unknown", 9.0f);
  EXPECT_EQ(captions.current(), "[short]");
  EXPECT_EQ(captions.take_vibration(), 120);
  EXPECT_EQ(captions.take_vibration(), 0) << "a buzz is asked for once";
  captions.advance(1.0);
  EXPECT_EQ(captions.current(), "");
}

constexpr const char* kControls = R"({"format": 1, "objects": [
  {"name": "HUD", "components": [{"class": "Canvas"}], "children": [
    {"name": "Controls", "components": [{"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}}], "children": [
      {"name": "Joystick", "components": [{"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [40, 30], "size": [300, 300]}}]},
      {"name": "Jump", "components": [{"class": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-20, 30], "size": [100, 100]}}]},
      {"name": "ButtonBar", "components": [{"class": "RectTransform", "fields": {"anchorMin": [0.6, 0.1], "anchorMax": [0.9, 0.2], "size": [0, 0]}}]}]}]}]})";

// Under the right thumb the stick and the buttons swap sides exactly, once
// for each scene opened; under the left nothing moves.
TEST(ThumbWidgets, StickOnTheRightMirrorsTheControlsOncePerScene) {
  support::WorldFixture f;
  f.write_scene("controls", kControls);
  const platform::Vec2 screen{1600, 900};
  const auto rect_of = [&](const char* path) { return platform::screen_rect(*f.world().find(path), screen).value(); };
  ASSERT_TRUE(f.world().open_scene("controls"));
  const platform::ScreenRect stick = rect_of("HUD/Controls/Joystick");
  const platform::ScreenRect jump = rect_of("HUD/Controls/Jump");
  const platform::ScreenRect bar = rect_of("HUD/Controls/ButtonBar");

  client::SceneSettingsApplier left;
  left.after_frame(f.world(), client::ClientSettings{});
  EXPECT_EQ(rect_of("HUD/Controls/Joystick").min.x, stick.min.x);

  ASSERT_TRUE(f.world().open_scene("controls"));
  client::ClientSettings right;
  right.stick_on_right = true;
  client::SceneSettingsApplier apply;
  for (int frame = 0; frame < 2; ++frame) apply.after_frame(f.world(), right);  // twice would mirror back
  const auto mirrored = [&](const platform::ScreenRect& before, const char* path) {
    const platform::ScreenRect now = rect_of(path);
    EXPECT_FLOAT_EQ(now.min.x, screen.x - before.max.x) << path;
    EXPECT_FLOAT_EQ(now.max.x, screen.x - before.min.x) << path;
    EXPECT_FLOAT_EQ(now.min.y, before.min.y) << path;
  };
  mirrored(stick, "HUD/Controls/Joystick");
  mirrored(jump, "HUD/Controls/Jump");
  mirrored(bar, "HUD/Controls/ButtonBar");

  // The next scene is new objects: mirrored again, from their own places.
  ASSERT_TRUE(f.world().open_scene("controls"));
  apply.after_frame(f.world(), right);
  mirrored(stick, "HUD/Controls/Joystick");
}

// The settings live in the preference store with the progress.
TEST(ClientSettings, KeptInThePreferenceStore) {
  support::WorldFixture f;
  auto& store = f.world().preferences();
  const client::ClientSettings defaults = client::ClientSettings::read(store);
  EXPECT_TRUE(defaults.captions);
  EXPECT_TRUE(defaults.vibration);
  EXPECT_FALSE(defaults.stick_on_right);
  client::ClientSettings changed;
  changed.captions = false;
  changed.stick_on_right = true;
  changed.write(store);
  const client::ClientSettings back = client::ClientSettings::read(store);
  EXPECT_FALSE(back.captions);
  EXPECT_TRUE(back.vibration);
  EXPECT_TRUE(back.stick_on_right);
}

}  // namespace
