// One agent's navigation update in the house, next to stock DetourCrowd
// doing the same walk on the same mesh (the baseline: what the facility adds
// is the sync with the agent's fields and its object). Also the bake of the
// house's mesh. Each tick is timed on its own, for percentiles.

#include <DetourAlloc.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "app/game_components.h"
#include "bench_support.h"
#include "platform/navigation_agent.h"
#include "runtime/navmesh_asset.h"
#include "runtime/scene_loader.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

using platform::Vec3;

// Detour allocates through its own hook, not operator new: counted here.
std::atomic<std::uint64_t> detour_allocations{0};
void* counting_dt_alloc(std::size_t size, dtAllocHint) {
  detour_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void counting_dt_free(void* p) { std::free(p); }

// The walk: from the hall to the bedroom, round the corridor, and back.
constexpr Vec3 hall{0, 0, 0};
constexpr Vec3 bedroom{6, 0, 12};

// Stock Detour: the same mesh, one agent with the same parameters.
struct StockCrowd {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  int agent = -1;
  bool to_bedroom = true;

  bool init(const runtime::NavMeshBake& bake) {
    mesh = dtAllocNavMesh();
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(bake.data.size()), DT_ALLOC_PERM));
    std::memcpy(data, bake.data.data(), bake.data.size());
    if (dtStatusFailed(mesh->init(data, static_cast<int>(bake.data.size()), DT_TILE_FREE_DATA))) return false;
    query = dtAllocNavMeshQuery();
    crowd = dtAllocCrowd();
    if (dtStatusFailed(query->init(mesh, 2048)) || !crowd->init(64, 2.0f, mesh)) return false;
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 3;
    crowd->setObstacleAvoidanceParams(0, &avoidance);
    dtCrowdAgentParams p{};
    p.radius = 0.5f;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = 3.5f;
    p.collisionQueryRange = 6.0f;
    p.pathOptimizationRange = 15.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.separationWeight = 2.0f;
    agent = crowd->addAgent(&hall.x, &p);
    return agent >= 0 && head_for(bedroom);
  }
  bool head_for(Vec3 target) {
    const float extents[3] = {2, 4, 2};
    dtPolyRef ref = 0;
    float nearest[3];
    query->findNearestPoly(&target.x, extents, &filter, &ref, nearest);
    return ref != 0 && crowd->requestMoveTarget(agent, ref, nearest);
  }
  void tick(bool turn_at_ends) {
    crowd->update(0.02f, nullptr);
    if (!turn_at_ends) return;
    const float* p = crowd->getAgent(agent)->npos;
    const Vec3 goal = to_bedroom ? bedroom : hall;
    if (std::hypot(p[0] - goal.x, p[2] - goal.z) < 0.1f) {
      to_bedroom = !to_bedroom;
      head_for(to_bedroom ? bedroom : hall);
    }
  }
  ~StockCrowd() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

void BM_AgentTick(benchmark::State& state) {
  dtAllocSetCustom(counting_dt_alloc, counting_dt_free);
  app::register_all_components();
  runtime::WorldConfig config;
  config.content_dir = HAUNTED_CONTENT_DIR;
  config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
  runtime::World world(std::move(config));
  if (!world.open_scene("GamePlay")) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  auto walker = std::make_unique<platform::GameObject>("BenchWalker");
  auto& agent = walker->add_component<platform::NavigationAgent>();
  world.adopt_root(std::move(walker));
  world.step();
  if (world.navigation().mesh_scene() != "GamePlay" || !agent.set_destination(bedroom)) {
    state.SkipWithError("the house's navigation mesh is not usable (run: haunted bake GamePlay)");
    return;
  }
  runtime::NavMeshBake bake;
  std::string error;
  StockCrowd stock;
  if (!runtime::read_navmesh_file(runtime::navmesh_file(HAUNTED_CONTENT_DIR, "GamePlay"), bake, error) ||
      !stock.init(bake)) {
    state.SkipWithError("stock Detour does not take the house's mesh");
    return;
  }
  const bool chase = state.range(0) == 1;
  bool to_bedroom = true;
  int tick = 0;
  // The chased point: circling the hall at walking pace (a player), one step a frame.
  auto quarry = [&] {
    const float a = 0.02f * static_cast<float>(tick) * 0.5f;
    return Vec3{2.5f * std::cos(a), 0.0f, 2.5f * std::sin(a)};
  };
  auto ours = [&] {
    if (chase) agent.set_destination(quarry());
    world.navigation().update(0.02f);
    if (!chase && !agent.has_path()) {
      to_bedroom = !to_bedroom;
      agent.set_destination(to_bedroom ? bedroom : hall);
    }
  };
  auto theirs = [&] {
    if (chase) stock.head_for(quarry());
    stock.tick(!chase);
    ++tick;
  };
  // Warm up past the first path searches and a few turnarounds.
  for (int i = 0; i < 2000; ++i) {
    ours();
    theirs();
  }
  bench::Samples ours_ns;
  bench::Samples stock_ns;
  const auto heap_before = bench::allocation_count();
  const auto detour_before = detour_allocations.load();
  for (auto _ : state) {
    bench::Stopwatch watch;
    ours();
    ours_ns.add(watch.lap_ns());
    theirs();
    stock_ns.add(watch.lap_ns());
  }
  const auto heap = bench::allocation_count() - heap_before;
  const auto detour = detour_allocations.load() - detour_before;
  ours_ns.report(state, "ours_");
  stock_ns.report(state, "stock_");
  state.counters["ratio_p50"] = ours_ns.quantile(0.5) / stock_ns.quantile(0.5);
  state.counters["ratio_p99"] = ours_ns.quantile(0.99) / stock_ns.quantile(0.99);
  state.counters["allocations/tick"] =
      benchmark::Counter(static_cast<double>(heap + detour), benchmark::Counter::kAvgIterations);
  dtAllocSetCustom(nullptr, nullptr);
}
// Arg 0: a patrol between two rooms; arg 1: a chase, the destination moving every frame.
BENCHMARK(BM_AgentTick)->Arg(0)->Arg(1)->Iterations(200000);

// The bake of each shipped mesh: geometry from the scene file, then Recast.
void BM_BakeScene(benchmark::State& state) {
  app::register_all_components();
  runtime::SceneLoadResult loaded = runtime::load_scene(HAUNTED_CONTENT_DIR, "GamePlay");
  if (!loaded.ok()) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  runtime::NavMeshBake bake;
  std::string error;
  std::size_t triangles = 0;
  for (auto _ : state) {
    const runtime::NavGeometry geometry = runtime::collect_nav_geometry(loaded.scene->roots);
    triangles = geometry.triangles.size() / 3;
    if (!runtime::bake_navmesh(geometry, {}, bake, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["bytes"] = static_cast<double>(bake.data.size() + runtime::navmesh_header_size);
  state.counters["polygons"] = bake.polygons;
  state.counters["triangles_in"] = static_cast<double>(triangles);
}
BENCHMARK(BM_BakeScene)->Name("BM_BakeScene/GamePlay")->Unit(benchmark::kMillisecond);

}  // namespace
