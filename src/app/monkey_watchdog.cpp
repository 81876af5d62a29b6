/*
 * Times frames from two threads: the game's stamps began_ when a frame starts and sets it to 0
 * when it ends, while watch wakes at intervals to compare that stamp with the clock. The stamps
 * are atomic, so beginning a frame takes no lock; the texts are shared under mutex_.
 */
#include "app/monkey_watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace app {

namespace {

void print_and_exit(const std::string& line) {
  std::cerr << line << std::endl;
  // The frame is stuck inside the game: nothing can unwind it.
  std::_Exit(1);
}

}  // namespace

FrameWatchdog::FrameWatchdog(std::chrono::milliseconds budget, OnHang on_hang)
    : budget_(budget), on_hang_(on_hang ? std::move(on_hang) : OnHang(print_and_exit)) {
  thread_ = std::thread([this] { watch(); });
}

FrameWatchdog::~FrameWatchdog() {
  {
    // Set under the lock, or the notify could fall between the watcher's test and its sleep and be
    // missed.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

std::int64_t FrameWatchdog::now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void FrameWatchdog::note(std::string what) {
  std::lock_guard lock(mutex_);
  what_ = std::move(what);
}

void FrameWatchdog::frame_began() { began_.store(now()); }

void FrameWatchdog::frame_ended() {
  const std::int64_t took = now() - began_.exchange(0);
  if (took <= longest_.load()) return;
  longest_.store(took);
  std::lock_guard lock(mutex_);
  longest_what_ = what_;
}

std::string FrameWatchdog::longest_frame() {
  std::lock_guard lock(mutex_);
  return longest_what_;
}

void FrameWatchdog::watch() {
  const auto budget = std::chrono::duration_cast<std::chrono::nanoseconds>(budget_).count();
  // A budget of 10000 ms is looked at every 1000 ms, so a hang is reported roughly 10 to 11 s in;
  // a budget under 10 ms would divide to 0.
  const auto tick = std::max(std::chrono::milliseconds(1), budget_ / 10);
  std::unique_lock lock(mutex_);
  std::int64_t reported = 0;  // the start of the frame already reported
  while (!wake_.wait_for(lock, tick, [this] { return stop_; })) {
    const std::int64_t began = began_.load();
    // The start stamp tells frames apart, so one hang is reported once.
    if (began == 0 || began == reported || now() - began <= budget) continue;
    reported = began;
    char took[64];
    std::snprintf(took, sizeof took, "%.1f s", static_cast<double>(now() - began) * 1e-9);
    char limit[64];
    std::snprintf(limit, sizeof limit, "%.1f s", static_cast<double>(budget) * 1e-9);
    const std::string line = "hang: " + what_ + " has run for " + took + " (budget " + limit + ")";
    // Unlocked so that the handler can call longest_frame without a deadlock.
    lock.unlock();
    on_hang_(line);
    lock.lock();
  }
}

}  // namespace app
