#pragma once
// Hears what the game plays: each frame it looks at the running audio
// sources, and when one has started a clip since the last frame (its play
// count went up) it starts that clip's sound in the mixer; a source that
// stopped, ended, or left the scene has its voice stopped. The volume is the
// source's times the master volume; the mixer is paused while the game's time
// stands still (the pause panel, the objectives) or the window has no focus.
//
// Every clip a scene's components hold (a source's own, a list a manager
// plays from) has its sound made when the scene opens, so no frame of play
// allocates for one.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/audio/synth.h"
#include "client/audio/voice_mixer.h"

namespace platform {
class AudioSource;
}
namespace runtime {
class World;
}

namespace client {

struct SceneSnapshot;
class Captions;

/// Where the mixer's voices are played: the lock keeps the audio thread out
/// while they change. The default has no thread to keep out.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void lock() {}
  virtual void unlock() {}
};

class AudioDirector {
 public:
  AudioDirector(VoiceMixer& mixer, AudioOutput& output) : mixer_(mixer), output_(output) {}

  /// Makes the sound of every clip held by a component of `world`, and room to
  /// count its starts and to track its sources. Once a scene, before its first update.
  void prepare(const runtime::World& world);
  /// After a frame: `scene_changes` tells a new scene (whose sources are all new).
  void update(const SceneSnapshot& snapshot, std::uint64_t scene_changes, float master_volume, bool paused);

  /// Whether clip `name` has its sound made.
  bool ready(std::string_view name) const { return sounds_.find(name) != sounds_.end(); }
  /// Told of every clip started from now on (captions, vibration); not owned, may be null.
  void set_captions(Captions* captions) { captions_ = captions; }

  /// How many times the mixer was told to start clip `name`.
  std::uint64_t starts(std::string_view name) const;
  /// Every clip name made ready or started, with how many times it was started.
  const std::map<std::string, std::uint64_t, std::less<>>& started() const { return started_; }

 private:
  struct Tracked {
    const platform::AudioSource* source = nullptr;
    std::uint32_t play_count = 0;
    bool sounding = false;
    bool seen = false;
  };
  const Sound& sound_for(const std::string& name, float length);
  void forget_all();

  VoiceMixer& mixer_;
  AudioOutput& output_;
  std::map<std::string, Sound, std::less<>> sounds_;  // by clip name; nodes stay put, voices point into them
  std::map<std::string, std::uint64_t, std::less<>> started_;
  std::vector<Tracked> tracked_;
  std::uint64_t scene_changes_ = 0;
  Captions* captions_ = nullptr;
};

}  // namespace client
