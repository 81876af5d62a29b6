// The synthesised sounds, the mixer, and the director that hears the game's
// audio sources.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "client/audio/audio_director.h"
#include "client/audio/synth.h"
#include "client/audio/voice_mixer.h"
#include "client/scene/scene_snapshot.h"
#include "platform/audio_source.h"
#include "support/world_fixture.h"

namespace {

using client::Sound;
using client::VoiceMixer;

// Samples are compared exactly, float for float, so synthesis has to be deterministic: any noise
// in a sound must come out the same on every call with the same name and length.
TEST(Synth, EachClipNameHasASoundOfItsOwnAndAlwaysTheSame) {
  const std::vector<std::string> names = {"sfx/door_open", "sfx/door_locked",   "sfx/key_pick",
                                          "sfx/spray",     "voice/child_laugh", "music/menu_theme"};
  // Two names that gave identical samples would collapse into one entry here, and the size check
  // after the loop would fail.
  std::set<std::vector<float>> distinct;
  for (const std::string& name : names) {
    const Sound a = client::synthesize(name, 0.8f);
    EXPECT_EQ(a.samples, client::synthesize(name, 0.8f).samples) << name;
    EXPECT_FALSE(a.samples.empty()) << name;
    float peak = 0;
    for (const float s : a.samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.05f) << name << " is silent";
    EXPECT_LE(peak, 1.0f) << name;
    distinct.insert(a.samples);
  }
  EXPECT_EQ(distinct.size(), names.size());
  EXPECT_TRUE(client::synthesize("music/menu_theme", 95).music);
  // The length is in seconds and a sound holds one sample per frame: 0.5 s gives kSampleRate / 2
  // samples.
  EXPECT_EQ(client::synthesize("sfx/x", 0.5f).samples.size(), static_cast<std::size_t>(client::kSampleRate / 2));
}

// A flat signal makes the expected mix plain arithmetic, whichever frame is looked at.
Sound constant(float value, std::size_t count) {
  Sound s;
  s.samples.assign(count, value);
  return s;
}

TEST(VoiceMixer, ScalesByVolumeAndMasterAndIsSilentWhilePaused) {
  VoiceMixer mixer;
  const Sound sound = constant(0.5f, 100);
  const int owner = 0;
  mixer.play(sound, 0.5f, false, &owner);
  mixer.set_master_volume(0.5f);
  // Output is interleaved stereo, so 4 frames fill 8 floats.
  std::array<float, 8> out{};
  mixer.mix(out.data(), 4);
  // 0.5 (sample) x 0.5 (voice volume) x 0.5 (master) = 0.125 on both channels; the master volume
  // was set after play and still applies.
  EXPECT_FLOAT_EQ(out[0], 0.125f);
  EXPECT_FLOAT_EQ(out[1], 0.125f);
  mixer.set_paused(true);
  mixer.mix(out.data(), 4);
  EXPECT_EQ(out[0], 0.0f);
  // Only the first call's 4 frames count; the paused call writes silence without advancing.
  EXPECT_EQ(mixer.frames_mixed(), 4u) << "a paused mixer keeps its voices where they are";
  mixer.set_paused(false);
  mixer.stop(&owner);
  mixer.mix(out.data(), 4);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(mixer.playing(), 0u);
}

TEST(VoiceMixer, OneShotsEndLoopsWrapAndAnOwnerHasOneVoice) {
  VoiceMixer mixer;
  const Sound shot = constant(0.25f, 3), loop = constant(0.5f, 3);
  // Both hold 0 on purpose: an owner is told apart by its address, not by its value.
  const int a = 0, b = 0;
  mixer.play(shot, 1, false, &a);
  mixer.play(loop, 1, true, &b);
  std::vector<float> out(20);
  mixer.mix(out.data(), 10);
  // Index 2 * n is the left sample of frame n. Frame 2 is the last of the shot's 3 samples, so
  // 0.25 + 0.5 = 0.75; by frame 5 the loop has wrapped and sounds alone.
  EXPECT_FLOAT_EQ(out[2 * 2], 0.75f);
  EXPECT_FLOAT_EQ(out[2 * 5], 0.5f) << "the one-shot ended, the loop goes on";
  EXPECT_EQ(mixer.playing(), 1u);
  mixer.play(shot, 1, false, &b);  // cuts off what b played
  mixer.mix(out.data(), 10);
  // Had the loop survived, this would be 0.75. Frame 4 lies past the shot's 3 samples, hence the
  // zero below.
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_EQ(out[2 * 4], 0.0f);
}

TEST(VoiceMixer, EveryVoiceBusyTheNearestItsEndGivesWay) {
  VoiceMixer mixer;
  std::vector<Sound> sounds;
  // Reserving room for every sound keeps push_back from reallocating, so the references already
  // passed to play stay valid.
  sounds.reserve(VoiceMixer::kVoices + 1);
  std::array<int, VoiceMixer::kVoices + 1> owners{};
  for (std::size_t i = 0; i < VoiceMixer::kVoices; ++i) {
    // Voice 5 has 2 frames left and the others 1000, which makes it the one to give way.
    sounds.push_back(constant(0.01f, i == 5 ? 2 : 1000));
    mixer.play(sounds.back(), 1, false, &owners[i]);
  }
  sounds.push_back(constant(0.01f, 1000));
  mixer.play(sounds.back(), 1, false, &owners[VoiceMixer::kVoices]);
  EXPECT_EQ(mixer.playing(), VoiceMixer::kVoices);
  std::vector<float> out(8);
  // Mixing 4 frames outlasts the 2-frame sound: if it still held a voice, that voice would end
  // here and the count would drop by one.
  mixer.mix(out.data(), 4);
  EXPECT_EQ(mixer.playing(), VoiceMixer::kVoices) << "the short sound was the one replaced";
}

constexpr const char* kSources = R"({"format": 1, "objects": [
  {"name": "Door", "components": [{"class": "AudioSource", "fields": {"clip": {"name": "sfx/door_open", "length": 1.0}, "volume": 0.5}}]},
  {"name": "Music", "components": [{"class": "AudioSource", "fields": {"clip": {"name": "music/theme", "length": 60}, "loop": true, "playOnAwake": true}}]}]})";

TEST(AudioDirector, StartsWhatTheGamePlaysAndStopsWhatItStops) {
  support::WorldFixture f;
  f.open(kSources);
  VoiceMixer mixer;
  client::AudioOutput output;
  client::AudioDirector director(mixer, output);
  client::SceneSnapshot snapshot;
  // The order matters: the director must see a snapshot taken after the step, or it would lag a
  // frame behind what the game just played or stopped.
  const auto frame = [&] {
    f.world().step();
    snapshot.take(f.world());
    director.update(snapshot, f.world().scene_changes(), 1.0f, false);
  };
  frame();
  EXPECT_EQ(director.starts("music/theme"), 1u) << "played on its activation";
  EXPECT_EQ(director.starts("sfx/door_open"), 0u);
  auto& door = f.component<platform::AudioSource>("Door");
  door.play();
  frame();
  EXPECT_EQ(director.starts("sfx/door_open"), 1u);
  EXPECT_EQ(mixer.playing(), 2u);
  door.play();
  frame();
  // The count of starts is cumulative, so playing again while the first sound still holds its
  // voice adds one.
  EXPECT_EQ(director.starts("sfx/door_open"), 2u) << "each play is heard";
  f.component<platform::AudioSource>("Music").stop();
  frame();
  EXPECT_EQ(mixer.playing(), 1u);
  f.object("Door").set_active(false);
  frame();
  EXPECT_EQ(mixer.playing(), 0u) << "a source that left the scene is silent";
}

// Plays from a list of clips, as a manager plays its horror sounds through one source.
struct ClipList : platform::Component {
  std::vector<platform::AudioClip> clips;
  static void describe(platform::ClassBuilder<ClipList>& c) {
    c.summary("A list of clips a test plays from");
    c.field("clips", &ClipList::clips);
  }
};

TEST(AudioDirector, MakesEveryClipTheSceneHoldsBeforeItIsPlayed) {
  // The class has to be registered before the scene is opened, since the scene names it.
  support::WorldFixture::register_class<ClipList>("ClipList");
  support::WorldFixture f;
  f.open(R"({"format": 1, "objects": [
    {"name": "Manager", "components": [{"class": "ClipList", "fields": {"clips": [
      {"name": "horror/whisper", "length": 1.5}, {"name": "horror/creak", "length": 2}]}}]},
    {"name": "Later", "active": false, "components": [
      {"class": "AudioSource", "fields": {"clip": {"name": "sfx/door_locked", "length": 0.5}}}]}]})");
  VoiceMixer mixer;
  client::AudioOutput output;
  client::AudioDirector director(mixer, output);
  // No frame has run and nothing has played, so the clips must be found in the scene itself:
  // inside another component's list field, and on an inactive object.
  director.prepare(f.world());
  for (const char* name : {"horror/whisper", "horror/creak", "sfx/door_locked"})
    EXPECT_TRUE(director.ready(name)) << name << " would be made while the game plays";
  // Making a clip ready does not count as starting it.
  EXPECT_EQ(director.starts("horror/whisper"), 0u);
}

}  // namespace
