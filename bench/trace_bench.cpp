// What watching a run costs: a level-1 frame in play (the enemy patrolling)
// with the trace recorder as the world's frame observer, against the same
// frame unwatched, in the same run. The recorder reads a handful of objects
// per frame and appends to reserved vectors, so a steady frame should stay
// without heap allocations either way.

#include <benchmark/benchmark.h>

#include "app/trace.h"
#include "bench_support.h"
#include "level_world.h"
#include "runtime/world.h"

namespace {

void BM_TraceLevelFrame(benchmark::State& state) {
  const bool traced = state.range(0) != 0;
  const std::unique_ptr<runtime::World> opened = bench::open_level(1);
  if (opened == nullptr) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  runtime::World& world = *opened;
  app::TraceRecorder recorder;
  if (traced) world.set_frame_observer([&] { recorder.observe(world, world.clock().time()); });
  world.step_seconds(7.0);  // past the handover and the enemy's start delay
  bench::Samples frames;
  const auto before = bench::allocation_count();
  bench::Stopwatch watch;
  for (auto _ : state) {
    world.step();
    frames.add(watch.lap_ns());
  }
  state.counters["allocations/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocation_count() - before), benchmark::Counter::kAvgIterations);
  if (traced) {
    state.counters["points"] = static_cast<double>(recorder.recording().path(app::Actor::enemy).points.size() +
                                                   recorder.recording().path(app::Actor::player).points.size());
  }
  frames.report(state);
  world.set_frame_observer(nullptr);
}
BENCHMARK(BM_TraceLevelFrame)->ArgName("traced")->Arg(0)->Arg(1);

}  // namespace
