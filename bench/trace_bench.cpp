// What watching a run costs: level-1 frames in play (the enemy patrolling),
// every other one with the trace recorder reading the world after it, in one
// world, so that both kinds of frame see the same game and the same machine
// load. The recorder reads a handful of objects per frame and appends to
// reserved vectors: a steady frame should stay without heap allocations.

#include <benchmark/benchmark.h>

#include "app/trace.h"
#include "bench_support.h"
#include "level_world.h"
#include "runtime/world.h"

namespace {

// The recorder watching the world's frames, as the trace command has it,
// while `watching` holds.
class RecorderProbe final : public runtime::FrameProbe {
 public:
  RecorderProbe(runtime::World& world, app::TraceRecorder& recorder) : world_(world), recorder_(recorder) {}
  void frame_began() override {}
  void frame_ended() override {
    if (watching) recorder_.observe(world_, world_.clock().time());
  }
  bool watching = true;

 private:
  runtime::World& world_;
  app::TraceRecorder& recorder_;
};

void BM_TraceLevelFrame(benchmark::State& state) {
  const std::unique_ptr<runtime::World> opened = bench::open_level(1);
  if (opened == nullptr) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  runtime::World& world = *opened;
  app::TraceRecorder recorder;
  RecorderProbe probe(world, recorder);
  bool& watching = probe.watching;
  world.set_frame_probe(&probe);
  world.step_seconds(7.0);  // past the handover and the enemy's start delay
  bench::Samples plain;
  bench::Samples traced;
  std::uint64_t traced_allocations = 0;
  std::uint64_t plain_allocations = 0;
  bench::Stopwatch watch;
  for (auto _ : state) {
    watching = !watching;
    const auto before = bench::allocation_count();
    watch.lap_ns();
    world.step();
    const double ns = watch.lap_ns();
    (watching ? traced : plain).add(ns);
    (watching ? traced_allocations : plain_allocations) += bench::allocation_count() - before;
  }
  const double half = static_cast<double>(state.iterations()) / 2.0;
  state.counters["traced_allocations/frame"] = static_cast<double>(traced_allocations) / half;
  state.counters["plain_allocations/frame"] = static_cast<double>(plain_allocations) / half;
  const double plain_p50 = plain.quantile(0.5);
  const double traced_p50 = traced.quantile(0.5);
  state.counters["ratio_p50"] = plain_p50 > 0 ? traced_p50 / plain_p50 : 0.0;
  state.counters["ratio_p99"] = plain.quantile(0.99) > 0 ? traced.quantile(0.99) / plain.quantile(0.99) : 0.0;
  plain.report(state, "plain_");
  traced.report(state, "traced_");
  world.set_frame_probe(nullptr);
}
BENCHMARK(BM_TraceLevelFrame);

}  // namespace
