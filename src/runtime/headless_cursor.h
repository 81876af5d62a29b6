#pragma once
// A cursor without a window: remembers the lock state the game asked for, and
// reports the releases a script queued for a given frame.

#include <cstdint>

#include "platform/cursor.h"
#include "runtime/input_tap.h"
#include "runtime/services_impl.h"

namespace runtime {

class HeadlessCursor final : public platform::Cursor {
 public:
  explicit HeadlessCursor(const GameClock& clock) : clock_(&clock) {}

  bool escape_released() const override { return escape_frame_ == clock_->frame_count(); }
  bool primary_button_released() const override { return primary_frame_ == clock_->frame_count(); }
  void set_locked(bool locked) override { locked_ = locked; }
  bool locked() const override { return locked_; }

  /// The Escape key / primary button goes up during the next frame.
  void release_escape_next_frame() {
    const InputGate::Scope taped(gate(), {InputRecord::Kind::escape_release});
    escape_frame_ = clock_->frame_count() + 1;
  }
  void release_primary_button_next_frame() {
    const InputGate::Scope taped(gate(), {InputRecord::Kind::primary_release});
    primary_frame_ = clock_->frame_count() + 1;
  }
  /// Where the scripted releases are heard (the world's gate); none by default.
  void set_gate(InputGate* gate) { gate_ = gate; }

 private:
  InputGate& gate() { return gate_ != nullptr ? *gate_ : unheard_; }
  const GameClock* clock_;
  InputGate* gate_ = nullptr;
  InputGate unheard_;
  std::uint64_t escape_frame_ = 0;  // frame 0 never runs: begin_frame counts from 1
  std::uint64_t primary_frame_ = 0;
  bool locked_ = false;
};

}  // namespace runtime
