// The headless tour against real time: how many seconds of play one second
// of the machine runs.

#include <benchmark/benchmark.h>

#include <sstream>

#include "app/game_components.h"
#include "app/tour.h"
#include "app/tour_playthroughs.h"
#include "bench_support.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

void BM_Tour(benchmark::State& state) {
  app::register_all_components();
  // The levels with playthroughs are played by their inputs, the others won by a call.
  const app::Playthroughs by_input = app::find_playthroughs(app::default_playthrough_dir());
  const app::TourPlan plan = app::default_tour(by_input);
  bench::Samples runs;
  double played = 0;
  double spent = 0;
  for (auto _ : state) {
    runtime::WorldConfig config;
    config.content_dir = HAUNTED_CONTENT_DIR;
    config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
    runtime::World world(std::move(config));
    std::ostringstream out;
    bench::Stopwatch watch;
    app::Tour tour(world, out);
    if (tour.run(plan) != 0) state.SkipWithError("the tour failed");
    const double ns = watch.lap_ns();
    runs.add(ns);
    played += world.clock().unscaled_time();
    spent += ns * 1e-9;
  }
  state.counters["x_real_time"] = played / spent;
  runs.report(state);
}
BENCHMARK(BM_Tour)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
