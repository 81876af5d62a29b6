#pragma once
// A watchdog on game frames: a frame that has not ended within its budget of
// wall time is a hang. The frame itself cannot say so (it does not return), so
// a thread of its own looks at the frame in progress and, past the budget,
// calls `on_hang` with a line saying which frame of which scene it was. A
// scene opened outside any frame is watched the same way (`watch_opening`).
// The default `on_hang` prints that line and ends the process with status 1.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/world.h"

namespace app {

class FrameWatchdog final : public runtime::FrameProbe {
 public:
  using OnHang = std::function<void(const std::string& line)>;

  FrameWatchdog(std::chrono::milliseconds budget, OnHang on_hang);
  ~FrameWatchdog();
  FrameWatchdog(const FrameWatchdog&) = delete;
  FrameWatchdog& operator=(const FrameWatchdog&) = delete;

  /// What the next frames are (said in the hang line): "frame N of scene 'S'".
  void note(std::string what);

  /// Watches `open` (a scene opened outside any frame) as a frame.
  template <class F>
  auto watch_opening(const std::string& scene, F&& open) {
    note("the opening of scene '" + scene + "'");
    frame_began();
    auto result = open();
    frame_ended();
    return result;
  }

  void frame_began() override;
  void frame_ended() override;

  /// The longest frame seen, in wall time, and which it was.
  std::chrono::nanoseconds longest() const { return std::chrono::nanoseconds(longest_.load()); }
  std::string longest_frame();

 private:
  void watch();
  static std::int64_t now();

  std::chrono::milliseconds budget_;
  OnHang on_hang_;
  std::atomic<std::int64_t> began_{0};  // steady-clock nanoseconds; 0 between frames
  std::atomic<std::int64_t> longest_{0};
  std::mutex mutex_;  // guards what_, longest_what_ and stop_
  std::condition_variable wake_;
  std::string what_;
  std::string longest_what_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace app
