#include "platform/audio_source.h"

#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

// Room for a clip name of the usual length in both the clip and the record
// of the last one played: a clip given at run time (an ambient scare every
// half minute) is then copied in place, not into new memory.
constexpr std::size_t clip_name_room = 64;

void AudioSource::on_create() {
  clip.name.reserve(clip_name_room);
  last_played_.name.reserve(clip_name_room);
  if (playOnAwake) play();
}

void AudioSource::play() {
  // Without a clip nothing changes: a sound under way keeps its state.
  if (clip.is_none()) return;
  started_at_ = clock().unscaled_time();
  playing_ = true;
  ++play_count_;
  last_played_ = clip;
}

void AudioSource::stop() { playing_ = false; }

bool AudioSource::is_playing() const {
  if (!playing_) return false;
  if (loop) return true;
  // Uses the clip that was started, so assigning another meanwhile does not move the end: 2 s
  // started at 10 ends at 12.
  return clock().unscaled_time() - started_at_ < static_cast<double>(last_played_.length);
}

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
  c.summary("A sound source that plays one clip at a time");
  c.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .operation("Play", &AudioSource::play)
      .operation("Stop", &AudioSource::stop);
}

}  // namespace platform
