#pragma once
// Mixes the sounds that are playing into the output's buffers: a fixed set
// of voices, each a sound, a place in it, a volume and whether it loops,
// scaled by the master volume; nothing is mixed while paused (the voices keep
// their places). The audio thread calls mix(); the game's thread starts and
// stops voices under the output's lock. Allocates nothing.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "client/audio/synth.h"

namespace client {

class VoiceMixer {
 public:
  static constexpr std::size_t kVoices = 32;

  /// Starts `sound` from its beginning for `owner` (an audio source), cutting
  /// off what that owner played; with every voice busy, the one nearest its
  /// end gives way.
  void play(const Sound& sound, float volume, bool loop, const void* owner);
  void stop(const void* owner);
  void set_volume(const void* owner, float volume);
  void set_master_volume(float volume) { master_ = volume; }
  void set_paused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

  /// Writes `frames` stereo frames (interleaved left, right) into `out`.
  void mix(float* out, std::size_t frames);
  /// Voices playing now.
  std::size_t playing() const;
  /// Stereo frames mixed while not paused.
  std::uint64_t frames_mixed() const { return frames_mixed_; }

 private:
  struct Voice {
    const Sound* sound = nullptr;  // nullptr: free
    std::size_t at = 0;
    float volume = 0.0f;
    bool loop = false;
    const void* owner = nullptr;
  };
  std::array<Voice, kVoices> voices_{};
  float master_ = 1.0f;
  bool paused_ = false;
  std::atomic<std::uint64_t> frames_mixed_{0};
};

}  // namespace client
