/*
 * Loads one tile into a Detour mesh and runs the queries on it, mostly dropping their results,
 * because what matters is that the calls return. Probe points taken from the tile are first
 * snapped to polygons. The first and last hits then become the two ends for a path, a ray cast, a
 * move along the surface and a crowd agent's walk. Setup failures and too few hits end the run
 * early without an error.
 */
#include "fuzz/navmesh_queries.h"

#include <DetourAlloc.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/navigation_service.h"

namespace fuzz {

namespace {

using Point = std::array<float, 3>;

// The navigation service's own limits and its on-mesh box.
constexpr int max_search_nodes = 2048;
// Half sizes: Detour searches this far to both sides of the point, so a probe at height 0 can meet
// polygons between -4 and 4.
constexpr float extents[3] = {2.0f, 4.0f, 2.0f};
constexpr int max_path = 64;
// 20 frames of 0.1 s simulate 2 s, in which an agent at 3.5 units a second covers at most 7 units.
constexpr int crowd_frames = 20;
constexpr float frame_seconds = 0.1f;
constexpr int max_probes = 8;

// Points to ask about: the tile's corners and middle, and its first vertices.
std::vector<Point> probes(const dtMeshTile& tile) {
  const dtMeshHeader& h = *tile.header;
  std::vector<Point> points{{h.bmin[0], h.bmin[1], h.bmin[2]},
                            {h.bmax[0], h.bmax[1], h.bmax[2]},
                            {(h.bmin[0] + h.bmax[0]) / 2, (h.bmin[1] + h.bmax[1]) / 2, (h.bmin[2] + h.bmax[2]) / 2}};
  // Bounded by vertCount as well, since a tile may have fewer than 8 vertices. With the three
  // points above, this gives at most 11 probes.
  for (int v = 0; v < h.vertCount && v < max_probes; ++v) {
    points.push_back({tile.verts[v * 3], tile.verts[v * 3 + 1], tile.verts[v * 3 + 2]});
  }
  return points;
}

void walk_a_crowd_agent(dtNavMesh& mesh, const float* from, dtPolyRef to_ref, const float* to) {
  // Detour objects come from its own allocator, so they must go back through its free function,
  // not delete.
  std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
  if (!crowd || !crowd->init(4, runtime::NavigationService::max_agent_radius, &mesh)) return;
  dtCrowdAgentParams params{};
  params.radius = 0.4f;
  params.height = 2.0f;
  params.maxAcceleration = 8.0f;
  params.maxSpeed = 3.5f;
  // With a radius of 0.4 this is 4.8 units, and the range below is 12.
  params.collisionQueryRange = params.radius * 12.0f;
  params.pathOptimizationRange = params.radius * 30.0f;
  params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                       DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  params.separationWeight = 2.0f;
  const int slot = crowd->addAgent(from, &params);
  if (slot < 0) return;
  crowd->requestMoveTarget(slot, to_ref, to);
  for (int frame = 0; frame < crowd_frames; ++frame) crowd->update(frame_seconds, nullptr);
}

}  // namespace

void query_navmesh(std::span<const unsigned char> tile_data) {
  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(dtAllocNavMesh(), dtFreeNavMesh);
  // Must come from dtAlloc: under DT_TILE_FREE_DATA the mesh later releases the buffer with
  // dtFree.
  auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile_data.size()), DT_ALLOC_PERM));
  if (!mesh || data == nullptr) {
    dtFree(data);
    return;
  }
  std::memcpy(data, tile_data.data(), tile_data.size());
  // The mesh owns the buffer once init succeeds. On failure it is still ours and has to be freed
  // here.
  if (dtStatusFailed(mesh->init(data, static_cast<int>(tile_data.size()), DT_TILE_FREE_DATA))) {
    dtFree(data);
    return;
  }
  // Declared after the mesh it points into, so it is destroyed first.
  std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query(dtAllocNavMeshQuery(), dtFreeNavMeshQuery);
  if (!query || dtStatusFailed(query->init(mesh.get(), max_search_nodes))) return;
  // The cast picks the public const overload of getTile; the non-const one is private. A mesh made
  // from a single tile keeps it at index 0.
  const dtMeshTile* tile = static_cast<const dtNavMesh&>(*mesh).getTile(0);
  if (tile == nullptr || tile->header == nullptr) return;

  const dtQueryFilter filter;
  std::vector<std::pair<dtPolyRef, Point>> found;
  for (const Point& p : probes(*tile)) {
    dtPolyRef ref = 0;
    Point nearest{};
    // Finding no polygon in the box still counts as success, with ref left at 0, so both are
    // tested.
    if (dtStatusFailed(query->findNearestPoly(p.data(), extents, &filter, &ref, nearest.data())) || ref == 0) continue;
    found.emplace_back(ref, nearest);
    Point closest{};
    bool over = false;
    (void)query->closestPointOnPoly(ref, p.data(), closest.data(), &over);
    float height = 0.0f;
    (void)query->getPolyHeight(ref, nearest.data(), &height);
    float distance = 0.0f;
    Point hit{}, normal{};
    (void)query->findDistanceToWall(ref, nearest.data(), 5.0f, &filter, &distance, hit.data(), normal.data());
  }
  // Two hits are needed as ends, though both may lie on the same polygon.
  if (found.size() < 2) return;
  const auto& [from_ref, from] = found.front();
  const auto& [to_ref, to] = found.back();
  std::array<dtPolyRef, max_path> path{};
  int path_count = 0;
  (void)query->findPath(from_ref, to_ref, from.data(), to.data(), &filter, path.data(), &path_count, max_path);
  // findStraightPath needs at least one polygon to follow.
  if (path_count > 0) {
    std::array<float, max_path * 3> straight{};
    std::array<unsigned char, max_path> flags{};
    std::array<dtPolyRef, max_path> refs{};
    int straight_count = 0;
    (void)query->findStraightPath(from.data(), to.data(), path.data(), path_count, straight.data(), flags.data(),
                                  refs.data(), &straight_count, max_path);
  }
  float t = 0.0f;
  Point normal{};
  // The ray cast and the surface move reuse the path buffer, whose corridor is no longer needed.
  int visited = 0;
  (void)query->raycast(from_ref, from.data(), to.data(), &filter, &t, normal.data(), path.data(), &visited, max_path);
  Point moved{};
  (void)query->moveAlongSurface(from_ref, from.data(), to.data(), &filter, moved.data(), path.data(), &visited,
                                max_path);
  walk_a_crowd_agent(*mesh, from.data(), to_ref, to.data());
}

}  // namespace fuzz
