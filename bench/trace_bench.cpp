// What watching a run costs: a level-1 frame in play (the enemy patrolling)
// with the trace recorder watching the world's frames, against the same
// frame unwatched, in the same run. The recorder reads a handful of objects
// per frame and appends to reserved vectors, so a steady frame should stay
// without heap allocations either way.

#include <benchmark/benchmark.h>

#include "app/trace.h"
#include "bench_support.h"
#include "level_world.h"
#include "runtime/world.h"

namespace {

// The recorder watching the world's frames, as the trace command has it.
class RecorderProbe final : public runtime::FrameProbe {
 public:
  RecorderProbe(runtime::World& world, app::TraceRecorder& recorder) : world_(world), recorder_(recorder) {}
  void frame_began() override {}
  void frame_ended() override { recorder_.observe(world_, world_.clock().time()); }

 private:
  runtime::World& world_;
  app::TraceRecorder& recorder_;
};

void BM_TraceLevelFrame(benchmark::State& state) {
  const bool traced = state.range(0) != 0;
  const std::unique_ptr<runtime::World> opened = bench::open_level(1);
  if (opened == nullptr) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  runtime::World& world = *opened;
  app::TraceRecorder recorder;
  RecorderProbe probe(world, recorder);
  if (traced) world.set_frame_probe(&probe);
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
  world.set_frame_probe(nullptr);
}
BENCHMARK(BM_TraceLevelFrame)->ArgName("traced")->Arg(0)->Arg(1);

}  // namespace
