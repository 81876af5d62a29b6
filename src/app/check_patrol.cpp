// The patrol part of `haunted check`'s scale rules: each level's waypoints
// lie farther apart than the reach at which the enemy moves on, and each is
// walkable from the one before on the scene's navigation mesh.
#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <cstring>
#include <memory>

#include "app/check_scale.h"
#include "app/scenario_values.h"
#include "enemy/EnemySightNew.h"
#include "flow/UIManager.h"
#include "runtime/navigation_service.h"
#include "runtime/navmesh_asset.h"

namespace app {

namespace {

using platform::Vec3;

// Longest corridor of polygons a path may cross; the house's paths cross far fewer.
constexpr int kMaxPathPolygons = 1024;
constexpr int kSearchNodes = 4096;

// The scene's baked mesh, asked the way the enemy's agent asks it: the
// nearest point within the agent's extents, and a path between two of them.
class PatrolMesh {
 public:
  // None when the scene has no current mesh (that rule reports it).
  static std::unique_ptr<PatrolMesh> open(const std::filesystem::path& content_dir, const std::string& scene) {
    std::string error;
    runtime::NavMeshBake bake;
    if (!runtime::navmesh_is_current(content_dir, scene, error) ||
        !runtime::read_navmesh_file(runtime::navmesh_file(content_dir, scene), bake, error)) {
      return nullptr;
    }
    auto mesh = std::unique_ptr<PatrolMesh>(new PatrolMesh);
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(bake.data.size()), DT_ALLOC_PERM));
    if (!mesh->mesh_ || !mesh->query_ || data == nullptr) {
      dtFree(data);
      return nullptr;
    }
    std::memcpy(data, bake.data.data(), bake.data.size());
    if (dtStatusFailed(mesh->mesh_->init(data, static_cast<int>(bake.data.size()), DT_TILE_FREE_DATA))) {
      dtFree(data);  // the mesh takes the data only when it accepts it
      return nullptr;
    }
    if (dtStatusFailed(mesh->query_->init(mesh->mesh_.get(), kSearchNodes))) return nullptr;
    return mesh;
  }

  /// The polygon nearest to `p` within the agent's extents; 0 when off the mesh.
  dtPolyRef nearest(Vec3 p, Vec3& on) const {
    const Vec3 extents = runtime::NavigationService::on_mesh_extents;
    dtPolyRef ref = 0;
    if (dtStatusFailed(query_->findNearestPoly(&p.x, &extents.x, &filter_, &ref, &on.x))) return 0;
    return ref;
  }

  /// Whether a path on the mesh leads from one polygon to the other.
  bool walkable(dtPolyRef from, Vec3 from_at, dtPolyRef to, Vec3 to_at) const {
    std::array<dtPolyRef, kMaxPathPolygons> path{};
    int count = 0;
    const dtStatus status =
        query_->findPath(from, to, &from_at.x, &to_at.x, &filter_, path.data(), &count, kMaxPathPolygons);
    return dtStatusSucceed(status) && !dtStatusDetail(status, DT_PARTIAL_RESULT) && count > 0 &&
           path[static_cast<std::size_t>(count - 1)] == to;
  }

 private:
  PatrolMesh() = default;

  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh_{dtAllocNavMesh(), dtFreeNavMesh};
  std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_{dtAllocNavMeshQuery(), dtFreeNavMeshQuery};
  dtQueryFilter filter_;
};

std::string num(float v) { return scenario_detail::format_number(static_cast<double>(v)); }

}  // namespace

// The enemy takes the first of each level's entry's children, as many as it
// has slots, and walks them in a ring: it heads for the next one once within
// the reach of the one it walks to. A next one within that reach is never
// walked to; one the mesh cannot lead to is never reached.
void check_patrols(const std::filesystem::path& content_dir, const std::string& scene,
                   const platform::GameObject& enemy, std::vector<CheckProblem>& out) {
  const auto& sight = *enemy.get_component<game::EnemySightNew>();
  constexpr float reach = game::EnemySightNew::waypointReach;
  const std::size_t slots = sight.waypoints.size();
  std::unique_ptr<PatrolMesh> mesh;
  bool mesh_opened = false;
  for (std::size_t level = 0; level < sight.butcherSpawnPoints.size(); ++level) {
    const platform::GameObject* entry = sight.butcherSpawnPoints[level].get();
    // The level whose handover switches the enemy off has no patrol.
    if (entry == nullptr || slots == 0 || static_cast<int>(level) == game::UIManager::enemyOffLevel) continue;
    const std::string at = "level " + std::to_string(level) + ": ";
    auto report = [&](const platform::GameObject& o, std::string problem) {
      out.push_back(CheckProblem{scene, o.path(), at + std::move(problem)});
    };
    if (entry->child_count() < slots) {
      report(*entry, "the enemy spawn entry has " + std::to_string(entry->child_count()) +
                         " waypoints, fewer than the enemy's " + std::to_string(slots) + " (EnemySightNew.waypoints)");
      continue;
    }
    if (!mesh_opened) {
      mesh = PatrolMesh::open(content_dir, scene);
      mesh_opened = true;
    }
    for (std::size_t i = 0; i < slots; ++i) {
      const std::size_t next = (i + 1) % slots;
      const platform::GameObject& here = entry->child(static_cast<std::ptrdiff_t>(i));
      const platform::GameObject& there = entry->child(static_cast<std::ptrdiff_t>(next));
      const Vec3 a = here.transform().position();
      const Vec3 b = there.transform().position();
      const float apart = platform::distance(a, b);
      if (apart <= reach) {
        report(there, "waypoint " + std::to_string(next) + " lies " + num(apart) + " from waypoint " +
                          std::to_string(i) + ", within the reach " + num(reach) +
                          " at which the enemy moves on: it never walks there");
      }
      if (mesh == nullptr) continue;
      Vec3 on_a{0, 0, 0};
      Vec3 on_b{0, 0, 0};
      const dtPolyRef from = mesh->nearest(a, on_a);
      const dtPolyRef to = mesh->nearest(b, on_b);
      if (from == 0) {
        report(here, "waypoint " + std::to_string(i) + " lies off the navigation mesh");
      } else if (to != 0 && !mesh->walkable(from, on_a, to, on_b)) {
        report(there, "waypoint " + std::to_string(next) + " cannot be walked to from waypoint " + std::to_string(i) +
                          " on the navigation mesh");
      }
    }
  }
}

}  // namespace app
