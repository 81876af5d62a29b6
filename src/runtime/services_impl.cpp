/*
 * Implements a frame clock, a bounded in-memory log, a seeded random source and an input whose
 * axes and buttons are set by code. The log stamps each line with the clock's current frame and
 * time, or zeros without a clock, so begin_frame has to come before the lines of its frame.
 */
#include "runtime/services_impl.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace runtime {

void GameClock::begin_frame(double unscaled) {
  ++frame_;
  unscaled_delta_ = unscaled;
  // The cap applies after scaling, so a long stall moves time_ by at most max_scaled_delta while
  // unscaled_time_ takes the full step.
  delta_ = std::min(unscaled * static_cast<double>(scale_), max_scaled_delta);
  time_ += delta_;
  unscaled_time_ += unscaled;
}

void MemoryLog::write(std::string_view line) {
  LogLine entry{clock_ ? clock_->frame_count() : 0, clock_ ? clock_->time() : 0.0, std::string(line)};
  if (echo_) std::cerr << "[log] " << entry.text << '\n';
  if (lines_.size() >= capacity_) {
    lines_.pop_front();
    ++dropped_;
  }
  lines_.push_back(std::move(entry));
}

void MemoryLog::set_capacity(std::size_t lines) {
  // At least 1, because write pops the front whenever the log is full, and with a capacity of 0 it
  // would pop an empty queue.
  capacity_ = lines > 0 ? lines : 1;
  while (lines_.size() > capacity_) {
    lines_.pop_front();
    ++dropped_;
  }
}

int SeededRandom::range(int first, int end) {
  if (end <= first) return first;
  // Widened before subtracting, as the span can exceed an int: -2000000000 to 2000000000 gives
  // 4000000000. `end` is excluded: range(3, 7) yields 3 to 6.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(end) - first);
  return static_cast<int>(first + static_cast<std::int64_t>(engine_() % span));
}

float SeededRandom::range(float min, float max) {
  if (max <= min) return min;
  // [0, 1) in double; rounding to float can give max itself.
  const double unit = static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
  return static_cast<float>(min + (max - min) * unit);
}

float ScriptedInput::axis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

bool ScriptedInput::button(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second;
}

// The stick writes its axes every frame: an existing entry is updated in
// place, so that only the first write of a name allocates.
void ScriptedInput::set_axis(std::string_view name, float value) {
  const InputGate::Scope taped(gate(), {InputRecord::Kind::axis, 0, {0, 0}, value, false, name});
  // std::clamp would let NaN through, so it becomes 0 first.
  const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
  if (auto it = axes_.find(name); it != axes_.end()) {
    it->second = clamped;
  } else {
    axes_.emplace(std::string(name), clamped);
  }
}

void ScriptedInput::set_button(std::string_view name, bool held) {
  const InputGate::Scope taped(gate(), {InputRecord::Kind::button, 0, {0, 0}, 0.0, held, name});
  if (auto it = buttons_.find(name); it != buttons_.end()) {
    it->second = held;
  } else {
    buttons_.emplace(std::string(name), held);
  }
}

}  // namespace runtime
