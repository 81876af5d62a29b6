/*
 * Computes a clip's samples from its name and length alone. The name is hashed, and different
 * parts of the hash choose the settings, so no state is kept between calls. Names under "music/"
 * go to tune(), the others to one_shot(); both step a phase through the wave sample by sample and
 * shape it with an envelope.
 */
#include "client/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace client {

namespace {

std::uint32_t fnv1a(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (const char c : text) {
    // The cast keeps bytes above 127 from being sign-extended where char is signed, so the hash is
    // the same on every platform.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// One period's shape at phase p in [0, 1).
float wave(int kind, float p, std::uint32_t& noise) {
  switch (kind) {
    case 0:
      return std::sin(kTau * p);
    case 1:
      return p < 0.5f ? 0.6f : -0.6f;
    case 2:
      return 2.0f * p - 1.0f;
    default:
      noise = noise * 1664525u + 1013904223u;  // a crackle for thuds and sprays
      // The top 24 bits divided by 2^23 run from 0 to just under 2; taking 1 away centres the
      // noise on zero.
      return 0.5f * std::sin(kTau * p) + 0.5f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
  }
}

Sound one_shot(std::uint32_t h, float length) {
  Sound sound;
  // A length of zero or less becomes 0.3 s; after that 0.01 gives 0.05 and 5 gives 2.
  const float seconds = std::clamp(length > 0 ? length : 0.3f, 0.05f, 2.0f);
  const auto count = static_cast<std::size_t>(seconds * kSampleRate);
  sound.samples.resize(count);
  // Semitones above 110 Hz, just under three octaves: a remainder of 12 gives 220 Hz.
  const float base = 110.0f * std::exp2(static_cast<float>(h % 36) / 12.0f);
  const int kind = static_cast<int>((h >> 8) % 4);
  const float sweep = (static_cast<float>((h >> 12) % 5) - 2.0f) * 0.35f;  // octaves over the sound
  const float decay = 2.0f + static_cast<float>((h >> 16) % 6);
  std::uint32_t noise = h;
  float phase = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    const float f = base * std::exp2(sweep * t / seconds);
    // The phase is summed step by step because the frequency moves; dropping the whole part keeps
    // it in [0, 1) as wave() expects.
    phase += f / kSampleRate;
    phase -= std::floor(phase);
    const float attack = std::min(1.0f, t / 0.005f);
    const float release = std::min(1.0f, (seconds - t) / 0.01f);
    const float envelope = attack * release * std::exp(-decay * t / seconds);
    sound.samples[i] = 0.5f * envelope * wave(kind, phase, noise);
  }
  return sound;
}

// Eight notes of a minor pentatonic a tune picks by its hash, soft and slow.
Sound tune(std::uint32_t h) {
  Sound sound;
  sound.music = true;
  constexpr float kSeconds = 4.0f;
  constexpr int kNotes = 8;
  constexpr int kScale[] = {0, 3, 5, 7, 10, 12};
  const float root = 110.0f * std::exp2(static_cast<float>(h % 7) / 12.0f);
  const auto count = static_cast<std::size_t>(kSeconds * kSampleRate);
  // 192000 samples over 8 notes make 24000 each, half a second.
  const std::size_t per_note = count / kNotes;
  sound.samples.resize(count);
  float phase = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t note = i / per_note;
    const int step = kScale[(h >> (note * 3 % 24)) % 6];
    const float f = root * std::exp2(static_cast<float>(step) / 12.0f);
    phase += f / kSampleRate;
    phase -= std::floor(phase);
    const float t = static_cast<float>(i % per_note) / kSampleRate;
    const float note_length = static_cast<float>(per_note) / kSampleRate;
    // Each note fades in and out over 50 ms, so neither a change of pitch nor the loop's seam
    // clicks.
    const float envelope = std::min(1.0f, t / 0.05f) * std::min(1.0f, (note_length - t) / 0.05f);
    sound.samples[i] = 0.25f * envelope * (std::sin(kTau * phase) + 0.3f * std::sin(2.0f * kTau * phase));
  }
  return sound;
}

}  // namespace

Sound synthesize(std::string_view name, float length) {
  const std::uint32_t h = fnv1a(name);
  return name.starts_with("music/") ? tune(h) : one_shot(h, length);
}

}  // namespace client
