/*
 * Counts heap allocations by replacing the global operator new, and turns per-frame timings into
 * benchmark counters. The time_frames overloads step a world and fill a Samples, whose quantiles
 * the report functions publish. Add every sample before the first quantile is read, because that
 * call sorts the values once and later calls reuse the order.
 */
#include "bench_support.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "runtime/world.h"

namespace {
std::atomic<std::uint64_t> allocations{0};
}

// The replacement pair is malloc/free on both sides; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be mistaken for exhausted memory, so an empty request
  // asks for one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench {

std::uint64_t allocation_count() { return allocations.load(std::memory_order_relaxed); }

double Samples::quantile(double q) {
  if (values_.empty()) return 0.0;
  if (!sorted_) {
    std::sort(values_.begin(), values_.end());
    sorted_ = true;
  }
  // With 5 samples, q = 0.5 gives ceil(2.5) = rank 3, index 2; q = 0 gives rank 0, which is held
  // at index 0.
  const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values_.size())));
  return values_[std::min(values_.size() - 1, rank == 0 ? 0 : rank - 1)];
}

void Samples::report(benchmark::State& state, const std::string& prefix, bool with_p999) {
  state.counters[prefix + "p50"] = quantile(0.50);
  state.counters[prefix + "p99"] = quantile(0.99);
  if (with_p999) state.counters[prefix + "p99.9"] = quantile(0.999);
  state.counters[prefix + "max"] = quantile(1.0);
}

// Flooring the divisor at 1 ns keeps an empty baseline, whose quantiles are 0, from dividing by
// zero.
void report_ratios(benchmark::State& state, Samples& measured, Samples& baseline) {
  state.counters["p50 ratio"] = measured.quantile(0.5) / std::max(1.0, baseline.quantile(0.5));
  state.counters["p99 ratio"] = measured.quantile(0.99) / std::max(1.0, baseline.quantile(0.99));
}

void report_allocations(benchmark::State& state, std::uint64_t before, const std::string& name) {
  state.counters[name] =
      benchmark::Counter(static_cast<double>(allocation_count() - before), benchmark::Counter::kAvgIterations);
}

Samples time_frames(benchmark::State& state, runtime::World& world) {
  Samples frames;
  // Read after frames has reserved its buffer, so that allocation is not charged to the frames.
  const auto before = allocation_count();
  Stopwatch watch;
  for (auto _ : state) {
    world.step();
    frames.add(watch.lap_ns());
  }
  report_allocations(state, before);
  return frames;
}

Samples time_frames(runtime::World& world, std::size_t frames) {
  Samples samples(frames);
  Stopwatch watch;
  for (std::size_t i = 0; i < frames; ++i) {
    world.step();
    samples.add(watch.lap_ns());
  }
  return samples;
}

void frames_against_baseline(benchmark::State& state, runtime::World& world, const std::function<void()>& switch_off) {
  Samples with = time_frames(state, world);

  switch_off();
  world.step();
  Samples without = time_frames(world, with.size());
  with.report(state);
  without.report(state, "baseline ");
  report_ratios(state, with, without);
}

}  // namespace bench
