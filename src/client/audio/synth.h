#pragma once
// The game's sounds, made in code: the game names its clips but ships no
// recordings, so each clip name is turned into a short sound of its own. The
// name's hash picks the pitch, the waveform, the sweep and the decay, so two
// names sound different and one name always sounds the same; "music/..." clips
// become a slow looping tune instead of a one-shot.

#include <string_view>
#include <vector>

namespace client {

inline constexpr int kSampleRate = 48000;

struct Sound {
  std::vector<float> samples;  // mono, kSampleRate per second, in [-1, 1]
  bool music = false;
};

/// The sound for clip `name` of `length` seconds (the game's length; one-shots
/// are kept between 0.05 and 2 s, music loops are 4 s whatever the length).
Sound synthesize(std::string_view name, float length);

}  // namespace client
