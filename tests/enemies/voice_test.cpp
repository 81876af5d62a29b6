// The ventriloquist doll's voice cycle against the doll's animator content.

#include <gtest/gtest.h>

#include "app/game_components.h"
#include "dolls/HauntedVentriloquistSound.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
#include "support/world_fixture.h"

namespace {

// Builds a one-object scene as JSON text: the animator with the named controller, a bare audio
// source and the voice component with its four clips. Only voice0 takes the given length; the
// other three last 1 s.
std::string scene(const char* controller, double clip0_length) {
  nlohmann::json doll = {{"name", "Doll"}};
  nlohmann::json sounds = nlohmann::json::array();
  for (int i = 0; i < 4; ++i)
    sounds.push_back({{"name", "voice" + std::to_string(i)}, {"length", i == 0 ? clip0_length : 1.0}});
  doll["components"] = {{{"class", "Animator"}, {"fields", {{"controller", controller}}}},
                        {{"class", "AudioSource"}},
                        {{"class", "HauntedVentriloquistSound"}, {"fields", {{"sounds", sounds}}}}};
  return nlohmann::json{{"format", 1}, {"objects", {doll}}}.dump();
}

// Like the doll's own asset, shorter: 2 s per state, half-second blends.
constexpr const char* kCycle = R"({"format": 1, "layers": [{"name": "Base", "states": [
  {"name": "Creepiness#1 PART 1", "length": 2, "transitions": [{"to": "Creepiness2", "atEnd": true, "duration": 0.5}]},
  {"name": "Creepiness2", "length": 5, "transitions": [{"to": "STAND UP", "atEnd": true, "duration": 0.5}]},
  {"name": "STAND UP", "length": 2, "transitions": [{"to": "Creepiness#3", "atEnd": true, "duration": 0.5}]},
  {"name": "Creepiness#3", "length": 2, "transitions": [{"to": "Creepiness#1 PART 1", "atEnd": true, "duration": 0.5}]}
]}]})";

// Never stands up: Creepiness2 loops for good.
constexpr const char* kSeated = R"({"format": 1, "layers": [{"name": "Base", "states": [
  {"name": "Creepiness#1 PART 1", "length": 2, "transitions": [{"to": "Creepiness2", "atEnd": true, "duration": 0.5}]},
  {"name": "Creepiness2", "length": 5, "loop": true},
  {"name": "STAND UP", "length": 2}
]}]})";

// A running world with the doll in it. The order in the constructor matters: the classes are
// registered and the controller file is written before the scene that names both is opened.
struct VoiceWorld {
  support::WorldFixture f;
  VoiceWorld(const char* controller, double clip0_length) {
    app::register_all_components();
    f.write_content("animators/Voice.json", controller);
    f.open(scene("Voice", clip0_length));
  }
  platform::AudioSource& source() { return f.component<platform::AudioSource>("Doll"); }
  game::HauntedVentriloquistSound& voice() { return f.component<game::HauntedVentriloquistSound>("Doll"); }
  /// Steps until `n` clips have started or `seconds` have passed; the time taken.
  double until_plays(std::uint32_t n, double seconds) {
    double t = 0;
    // `n` is the total since the scene opened, not a number of further clips, so the loop ends at
    // once if that many have already started. Running out of time is not reported as a failure;
    // callers check play_count() or the clip name themselves.
    while (source().play_count() < n && t < seconds) {
      f.world().step();
      t += 0.02;
    }
    return t;
  }
};

TEST(Voice, CyclesThroughItsFourClipsAndBeginsAgain) {
  VoiceWorld w(kCycle, 1.0);
  w.until_plays(1, 5);
  ASSERT_EQ(w.source().play_count(), 1u);
  EXPECT_EQ(w.source().last_played().name, "voice0");
  w.until_plays(2, 10);
  EXPECT_EQ(w.source().last_played().name, "voice1");
  w.until_plays(3, 10);
  EXPECT_EQ(w.source().last_played().name, "voice2");
  w.until_plays(4, 10);
  EXPECT_EQ(w.source().last_played().name, "voice3");
  // Two more frames let the pass that played voice3 finish, so the counter is read after it has
  // wrapped.
  w.f.world().step();
  w.f.world().step();
  EXPECT_EQ(w.voice().iteration(), 0) << "4 turns back into 0 at the end of the pass";
  w.until_plays(5, 15);
  EXPECT_EQ(w.source().last_played().name, "voice0");
}

// Time between the starts of the first and second clip, in a fresh world so that the two
// measurements share nothing but the controller.
double second_clip_wait(double clip0_length) {
  VoiceWorld w(kCycle, clip0_length);
  w.until_plays(1, 5);
  const double wait = w.until_plays(2, 20);
  // On a timeout the wait would come back as about 20 s and look like a long hold; this check
  // tells the two apart.
  EXPECT_EQ(w.source().play_count(), 2u);
  return wait;
}

TEST(Voice, ALongClipHoldsTheNextStep) {
  const double short_wait = second_clip_wait(1.0);
  const double long_wait = second_clip_wait(6.0);
  // Step 1 waits 3.6 s once after a short clip; after one of 6 s at least
  // once more (and then the animation may have moved on past its state).
  EXPECT_NEAR(short_wait, 3.6, 0.1);
  // With a short wait of 3.6 s the long one must reach 7.15 s, that is two full waits less 0.05 s
  // for frame rounding.
  EXPECT_GE(long_wait, short_wait + 3.55);
}

TEST(Voice, StaysAtStandUpWhenTheDollNeverStandsUp) {
  VoiceWorld w(kSeated, 1.0);
  w.until_plays(2, 15);
  ASSERT_EQ(w.source().play_count(), 2u);
  // The third clip needs the STAND UP state, which the looping Creepiness2 never leads to, so this
  // is expected to use up its whole 30 s.
  w.until_plays(3, 30);
  EXPECT_EQ(w.source().play_count(), 2u);
  EXPECT_EQ(w.voice().iteration(), 2);
}

TEST(Voice, TheDollsOwnControllerNamesTheFourStates) {
  // Runs on the game's content folder instead of a controller written by the test, so renaming a
  // state there fails here.
  support::WorldFixture f([](runtime::WorldConfig& c) { c.content_dir = HAUNTED_CONTENT_DIR; });
  app::register_all_components();
  f.open(R"({"format": 1, "objects": [{"name": "Doll", "components": [
    {"class": "Animator", "fields": {"controller": "VentriloquistDoll"}}]}]})");
  auto& anim = f.component<platform::Animator>("Doll");
  EXPECT_TRUE(anim.current_state(0).is_name("Creepiness#1 PART 1"));
  for (const char* name : {"Creepiness2", "STAND UP", "Creepiness#3"}) {
    // play() jumps straight to the state, so the check does not depend on the controller's
    // transitions or their timing.
    anim.play(name);
    EXPECT_TRUE(anim.current_state(0).is_name(name)) << name;
  }
}

}  // namespace
