#pragma once
// The reference runtime's headless services: a clock driven by the frame
// loop, a recording log, seeded random numbers, a mixer, scripted input.

#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/services.h"
#include "runtime/input_tap.h"

namespace runtime {

class GameClock final : public platform::Clock {
 public:
  float delta_time() const override { return static_cast<float>(delta_); }
  float unscaled_delta_time() const override { return static_cast<float>(unscaled_delta_); }
  double time() const override { return time_; }
  double unscaled_time() const override { return unscaled_time_; }
  std::uint64_t frame_count() const override { return frame_; }
  float time_scale() const override { return scale_; }
  /// Negative and NaN scales read as 0: a NaN would make the clock NaN for good.
  void set_time_scale(float scale) override { scale_ = scale > 0 ? scale : 0; }
  float fixed_delta_time() const override { return static_cast<float>(fixed_step); }

  static constexpr double fixed_step = 0.02;  // seconds per physics step
  static constexpr double max_scaled_delta = 1.0 / 3.0;

  /// Begins a frame of `unscaled` seconds: advances the frame number and both clocks.
  void begin_frame(double unscaled);

 private:
  double delta_ = 0.0;
  double unscaled_delta_ = 0.0;
  double time_ = 0.0;
  double unscaled_time_ = 0.0;
  std::uint64_t frame_ = 0;
  float scale_ = 1.0f;
};

struct LogLine {
  std::uint64_t frame = 0;
  double time = 0.0;
  std::string text;
};

/// The log: the last `capacity()` lines, oldest first, and a count of the
/// ones dropped to make room (a component that logs every frame must not
/// grow memory without bound). Lines are numbered from 0 in the order written;
/// line n is lines()[n - dropped()] while it is kept.
class MemoryLog final : public platform::Log {
 public:
  static constexpr std::size_t default_capacity = 10000;

  void write(std::string_view line) override;
  const std::deque<LogLine>& lines() const { return lines_; }
  /// Lines written so far, kept or not.
  std::uint64_t written() const { return dropped_ + lines_.size(); }
  /// Lines dropped (the oldest first) because the log was full, or cleared.
  std::uint64_t dropped() const { return dropped_; }
  std::size_t capacity() const { return capacity_; }
  /// At least one line; a smaller capacity drops the oldest lines now.
  void set_capacity(std::size_t lines);
  void set_echo(bool echo) { echo_ = echo; }
  void set_clock(const GameClock* clock) { clock_ = clock; }
  /// Drops every kept line (they count as dropped).
  void clear() {
    dropped_ += lines_.size();
    lines_.clear();
  }

 private:
  std::deque<LogLine> lines_;
  std::uint64_t dropped_ = 0;
  std::size_t capacity_ = default_capacity;
  const GameClock* clock_ = nullptr;
  bool echo_ = false;
};

class SeededRandom final : public platform::Random {
 public:
  explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
  int range(int first, int end) override;
  float range(float min, float max) override;

 private:
  // A fixed algorithm (not std::uniform_*_distribution, whose results differ
  // between standard libraries) so that a seed replays the same run anywhere.
  std::mt19937_64 engine_;
};

class GlobalMixer final : public platform::Mixer {
 public:
  float master_volume() const override { return volume_; }
  void set_master_volume(float volume) override { volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume); }

 private:
  float volume_ = 1.0f;
};

class ScriptedInput final : public platform::Input {
 public:
  const std::vector<platform::Touch>& touches() const override { return touches_; }
  platform::Vec2 mouse_position() const override { return mouse_; }
  float axis(std::string_view name) const override;
  bool button(std::string_view name) const override;

  void set_touches(std::vector<platform::Touch> touches) {
    const InputGate::Scope taped(gate(), {InputRecord::Kind::touches, 0, {0, 0}, 0.0, false, {}, touches});
    touches_ = std::move(touches);
  }
  /// Copies into the list's own storage: no allocation once it has grown.
  void assign_touches(const std::vector<platform::Touch>& touches) {
    const InputGate::Scope taped(gate(), {InputRecord::Kind::touches, 0, {0, 0}, 0.0, false, {}, touches});
    touches_.assign(touches.begin(), touches.end());
  }
  void set_mouse_position(platform::Vec2 p) {
    const InputGate::Scope taped(gate(), {InputRecord::Kind::mouse, 0, p});
    mouse_ = p;
  }
  void set_axis(std::string_view name, float value) override;
  void set_button(std::string_view name, bool held) override;
  /// Where input from outside is heard (the world's gate); none by default.
  void set_gate(InputGate* gate) { gate_ = gate; }

 private:
  InputGate& gate() { return gate_ != nullptr ? *gate_ : unheard_; }
  InputGate* gate_ = nullptr;
  InputGate unheard_;  // a gate with no tap, for an input outside a world
  std::vector<platform::Touch> touches_;
  platform::Vec2 mouse_{0, 0};
  std::map<std::string, float, std::less<>> axes_;
  std::map<std::string, bool, std::less<>> buttons_;
};

}  // namespace runtime
