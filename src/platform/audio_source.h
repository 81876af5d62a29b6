#pragma once
// A source that plays one clip at a time.

#include <cstdint>

#include "platform/audio_clip.h"
#include "platform/component.h"

namespace platform {

template <class T>
class ClassBuilder;

class AudioSource : public Component {
 public:
  AudioClip clip;       // the clip play() starts
  float volume = 1.0f;  // [Limit: 0..1], scaled by the master volume
  bool loop = false;
  bool playOnAwake = false;  // start playing when first activated

  /// Starts `clip` from its beginning, cutting off whatever was playing.
  void play();
  void stop();
  /// True until the clip's length has passed in unscaled time (always, when looping).
  bool is_playing() const;
  /// How many times play() has started a clip (for tools and tests).
  std::uint32_t play_count() const { return play_count_; }
  const AudioClip& last_played() const { return last_played_; }

  void on_create() override;
  static void describe(ClassBuilder<AudioSource>& c);

 private:
  double started_at_ = 0.0;
  bool playing_ = false;
  std::uint32_t play_count_ = 0;
  AudioClip last_played_;
};

}  // namespace platform
