/*
 * Keeps the table of voices and adds them up into stereo output. The owner pointer finds a voice
 * and a null sound marks a free slot. mix() frees voices that have run out, so stop() is needed
 * only to cut one short.
 */
#include "client/audio/voice_mixer.h"

#include <algorithm>

namespace client {

void VoiceMixer::play(const Sound& sound, float volume, bool loop, const void* owner) {
  Voice* slot = nullptr;
  for (Voice& v : voices_) {
    if (v.sound != nullptr && v.owner == owner) slot = &v;
  }
  if (slot == nullptr) {
    for (Voice& v : voices_) {
      if (v.sound == nullptr) {
        slot = &v;
        break;
      }
    }
  }
  if (slot == nullptr) {
    slot = &*std::min_element(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) {
      // Compares samples left to play: a voice at 47000 of 48000 gives way before one with 5000
      // left. A loop counts only its current pass.
      return a.sound->samples.size() - a.at < b.sound->samples.size() - b.at;
    });
  }
  *slot = {&sound, 0, volume, loop, owner};
}

void VoiceMixer::stop(const void* owner) {
  for (Voice& v : voices_) {
    if (v.owner == owner) v = {};
  }
}

void VoiceMixer::set_volume(const void* owner, float volume) {
  for (Voice& v : voices_) {
    if (v.owner == owner) v.volume = volume;
  }
}

void VoiceMixer::mix(float* out, std::size_t frames) {
  std::fill(out, out + frames * 2, 0.0f);
  if (paused_) return;
  for (Voice& v : voices_) {
    if (v.sound == nullptr) continue;
    const std::vector<float>& s = v.sound->samples;
    const float gain = v.volume * master_;
    for (std::size_t i = 0; i < frames; ++i) {
      // The end is tested before the read, and an empty sound is freed even when looping, so the
      // index stays in range.
      if (v.at >= s.size()) {
        if (!v.loop || s.empty()) {
          v = {};
          break;
        }
        v.at = 0;
      }
      const float sample = s[v.at++] * gain;
      out[2 * i] += sample;
      out[2 * i + 1] += sample;
    }
  }
  // Voices can add up past full scale: 0.7 and 0.6 make 1.3, held to 1.
  for (std::size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  frames_mixed_ += frames;
}

std::size_t VoiceMixer::playing() const {
  return static_cast<std::size_t>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.sound != nullptr; }));
}

}  // namespace client
