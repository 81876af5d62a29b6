#pragma once
// Helpers shared by the benchmarks: per-sample timings reported as p50, p99
// and max (a mean hides the one-frame spikes that matter in a game), and a
// count of heap allocations (the global operator new is replaced for this
// binary in bench_support.cpp).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace runtime {
class World;
}

namespace bench {

/// Heap allocations made by this process so far.
std::uint64_t allocation_count();

class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  /// Nanoseconds since construction or the last lap, and starts a new lap.
  double lap_ns() {
    const auto now = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(now - start_).count();
    start_ = now;
    return ns;
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

/// Timings of one kind, kept without allocating once reserved.
class Samples {
 public:
  explicit Samples(std::size_t capacity = 1u << 20) { values_.reserve(capacity); }
  void add(double ns) {
    if (values_.size() < values_.capacity()) values_.push_back(ns);
  }
  std::size_t size() const { return values_.size(); }
  /// The q-quantile (0..1) of the samples, nearest rank; 0 when there are none.
  double quantile(double q);
  /// Sets counters `<prefix>p50`, `<prefix>p99`, `<prefix>max` (ns) on `state`,
  /// and `<prefix>p99.9` when `with_p999`.
  void report(benchmark::State& state, const std::string& prefix = "", bool with_p999 = false);

 private:
  std::vector<double> values_;
  bool sorted_ = false;
};

/// Sets the counter `name` to the heap allocations since `before`, per
/// iteration of `state`.
void report_allocations(benchmark::State& state, std::uint64_t before, const std::string& name = "allocations/frame");

/// One timed `world.step()` per iteration of `state`, with `allocations/frame`
/// over them.
Samples time_frames(benchmark::State& state, runtime::World& world);
/// `frames` timed steps of `world`, outside the benchmark's own loop (a
/// baseline taken in the same run).
Samples time_frames(runtime::World& world, std::size_t frames);

/// Sets `p50 ratio` and `p99 ratio`: `measured` against `baseline` (taken in the same run).
void report_ratios(benchmark::State& state, Samples& measured, Samples& baseline);

/// A piece of a level against the same level without it, in one run: one
/// timed frame of `world` per iteration of `state` (with `allocations/frame`
/// over them), then `switch_off()`, one frame to settle, and as many frames
/// again as the baseline. Reports both (the baseline's counters prefixed
/// "baseline ") and their ratios.
void frames_against_baseline(benchmark::State& state, runtime::World& world, const std::function<void()>& switch_off);

}  // namespace bench
