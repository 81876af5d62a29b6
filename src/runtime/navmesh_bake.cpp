// The bake: Recast's single-mesh pipeline (voxelise the solid geometry, keep
// the spans an agent can stand on, erode them by its radius, partition them
// into regions, trace and simplify their outlines into polygons), then
// Detour's runtime data from the polygons.

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

#include "runtime/navmesh_asset.h"

namespace runtime {

namespace {

// Recast objects come from the rcAlloc functions and own inner arrays, so each must go back
// through its matching rcFree function, not plain delete. Held in a unique_ptr with these
// deleters, they are released on every early return of the bake.
struct FreeHeightfield {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompact {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct FreeDetail {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Every polygon is plain walkable floor; the query filter includes flag 1.
constexpr unsigned short walkable_flag = 1;

}  // namespace

// Runs each stage on the result of the one before and stops at the first failure with the reason
// in `error`. `out` is written only after Detour has accepted the polygons, so a failed bake
// leaves it as it was.
bool bake_navmesh(const NavGeometry& geometry, const NavBakeSettings& s, NavMeshBake& out, std::string& error) {
  const auto began = std::chrono::steady_clock::now();
  const int nverts = static_cast<int>(geometry.vertices.size() / 3);
  const int ntris = static_cast<int>(geometry.triangles.size() / 3);
  // Must come before the bounds are computed, since rcCalcBounds reads the first vertex without
  // checking the count.
  if (ntris == 0) {
    error = "no static solid colliders to walk on";
    return false;
  }
  // False turns off Recast's own logging and timers, so `error` is the only report of a failure.
  rcContext ctx(false);

  rcConfig cfg{};
  cfg.cs = s.cell_size;
  cfg.ch = s.cell_height;
  cfg.walkableSlopeAngle = s.agent_max_slope;
  // Recast counts in whole cells. Height and radius round up and climb rounds down, so the grid
  // never lets through more than the agent can manage. The defaults give 40 cells of headroom, 8
  // of climb and 4 of radius; a radius of 0.45 would give 5.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edge_max_length / cfg.cs);
  cfg.maxSimplificationError = s.edge_max_error;
  // The settings are side lengths in cells while Recast wants areas, hence the squares: 8 becomes
  // 64 cells and 20 becomes 400.
  cfg.minRegionArea = static_cast<int>(s.region_min_size * s.region_min_size);
  cfg.mergeRegionArea = static_cast<int>(s.region_merge_size * s.region_merge_size);
  // Detour's limit on vertices per polygon; dtCreateNavMeshData refuses meshes built with more.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = s.detail_sample_distance < 0.9f ? 0.0f : cfg.cs * s.detail_sample_distance;
  cfg.detailSampleMaxError = cfg.ch * s.detail_sample_max_error;
  rcCalcBounds(geometry.vertices.data(), nverts, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // The product is taken in 64 bits because two int dimensions could overflow. The cap equals 8192
  // x 8192 cells, about 819 units square at the default cell size.
  if (cfg.width <= 0 || cfg.height <= 0 || static_cast<long long>(cfg.width) * cfg.height > 64ll * 1024 * 1024) {
    error = "the geometry spans " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
            " cells, outside what one mesh holds";
    return false;
  }

  std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    error = "out of memory for the heightfield";
    return false;
  }
  // Zero is Recast's unwalkable area, and the next call changes only triangles that face up within
  // the slope limit. That test relies on the outward winding of the geometry. Steep faces keep
  // zero but are still rasterised, so they block as walls.
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geometry.vertices.data(), nverts, geometry.triangles.data(),
                          ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, geometry.vertices.data(), nverts, geometry.triangles.data(), areas.data(), ntris,
                            *solid, cfg.walkableClimb)) {
    error = "rasterising the geometry failed";
    return false;
  }
  // Goes first because it makes low obstacles walkable when they are within climb of a walkable
  // span below, such as a kerb. The ledge and headroom filters after it can then still reject
  // those spans; in the reverse order it could bring back some they had removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, FreeCompact> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    error = "building the compact heightfield failed";
    return false;
  }
  // The compact heightfield holds its own copy of what later stages need, so the voxels can be
  // freed before the rest of the bake.
  solid.reset();
  // Erosion precedes the regions so that they cover only places where an agent's centre fits, and
  // rcBuildRegions needs the distance field. The border size is 0 because the scene is a single
  // tile with no neighbours.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "partitioning the walkable area failed";
    return false;
  }
  std::unique_ptr<rcContourSet, FreeContours> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
    error = "tracing the walkable outlines failed";
    return false;
  }
  std::unique_ptr<rcPolyMesh, FreePolyMesh> mesh(rcAllocPolyMesh());
  if (!mesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *mesh)) {
    error = "building the polygons failed";
    return false;
  }
  std::unique_ptr<rcPolyMeshDetail, FreeDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *mesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
    error = "building the height detail failed";
    return false;
  }
  // Detour would refuse an empty mesh too, but only with its general failure; checking here gives
  // the real reason.
  if (mesh->npolys == 0) {
    error = "nothing is walkable (no floor wide and free enough for an agent)";
    return false;
  }
  // Recast leaves the flags at zero, and a Detour query filter passes only polygons sharing a bit
  // with its include flags. Without this loop no polygon could be found or crossed.
  for (int i = 0; i < mesh->npolys; ++i) {
    if (mesh->areas[i] == RC_WALKABLE_AREA) mesh->flags[i] = walkable_flag;
  }

  dtNavMeshCreateParams params;
  // Zeroing leaves the optional inputs, such as off-mesh connections, empty instead of holding
  // garbage that Detour would read.
  std::memset(&params, 0, sizeof params);
  params.verts = mesh->verts;
  params.vertCount = mesh->nverts;
  params.polys = mesh->polys;
  params.polyAreas = mesh->areas;
  params.polyFlags = mesh->flags;
  params.polyCount = mesh->npolys;
  params.nvp = mesh->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // These three are in world units, unlike the cell counts in `cfg`.
  params.walkableHeight = s.agent_height;
  params.walkableRadius = s.agent_radius;
  params.walkableClimb = s.agent_max_climb;
  rcVcopy(params.bmin, mesh->bmin);
  rcVcopy(params.bmax, mesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    error = "Detour refused the polygons (too many vertices for one mesh?)";
    return false;
  }
  // Copied out first because the buffer belongs to Detour's allocator and has to be released with
  // dtFree.
  out.data.assign(data, data + size);
  dtFree(data);
  // Carried over unchanged, so that navmesh_is_current can compare it with a hash of the scene as
  // it is now.
  out.geometry_hash = geometry.hash;
  out.polygons = mesh->npolys;
  out.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  return true;
}

}  // namespace runtime
