#include "runtime/navmesh_tile_check.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace runtime {

namespace {

using std::to_string;

// Detour turns coordinates into tile cells (int) and bounding-volume units
// (unsigned short); far beyond any level that conversion overflows.
constexpr float max_coordinate = 1.0e6f;
// A query visits every grid cell its box touches, (extent / side)² of them:
// a tile much narrower than a voxel would make one query take for ever.
constexpr float min_tile_side = 0.1f;  // units (its refusal spells the figure out)
constexpr float max_quantized = 65535.0f;
// The sides of a tile an external link may name (Detour's eight neighbours).
constexpr unsigned short max_link_side = 7;

constexpr std::uint64_t align4(std::uint64_t bytes) { return (bytes + 3) & ~std::uint64_t{3}; }

// Where dtNavMesh::addTile finds each array: one after the other, each
// rounded up to four bytes, as dtCreateNavMeshData writes them.
struct Layout {
  std::uint64_t verts = 0, polys = 0, links = 0, detail_meshes = 0, detail_verts = 0, detail_tris = 0, bv_nodes = 0,
                off_mesh = 0, end = 0;
};

Layout layout_of(const dtMeshHeader& h) {
  Layout l;
  std::uint64_t offset = align4(sizeof(dtMeshHeader));
  auto place = [&](std::uint64_t& start, std::uint64_t element, int count) {
    start = offset;
    offset += align4(element * static_cast<std::uint64_t>(count));
  };
  place(l.verts, sizeof(float) * 3, h.vertCount);
  place(l.polys, sizeof(dtPoly), h.polyCount);
  place(l.links, sizeof(dtLink), h.maxLinkCount);
  place(l.detail_meshes, sizeof(dtPolyDetail), h.detailMeshCount);
  place(l.detail_verts, sizeof(float) * 3, h.detailVertCount);
  place(l.detail_tris, 4, h.detailTriCount);
  place(l.bv_nodes, sizeof(dtBVNode), h.bvNodeCount);
  place(l.off_mesh, sizeof(dtOffMeshConnection), h.offMeshConCount);
  l.end = offset;
  return l;
}

bool coordinate_ok(float v) { return std::isfinite(v) && std::fabs(v) <= max_coordinate; }
bool point_ok(const float* p) { return coordinate_ok(p[0]) && coordinate_ok(p[1]) && coordinate_ok(p[2]); }
bool length_ok(float v) { return coordinate_ok(v) && v >= 0.0f; }

class TileCheck {
 public:
  explicit TileCheck(std::span<const unsigned char> data) : data_(data) {}

  std::string run() {
    if (data_.size() < sizeof(dtMeshHeader)) {
      return "shorter than a Detour tile header (" + to_string(data_.size()) + " bytes of " +
             to_string(sizeof(dtMeshHeader)) + ")";
    }
    std::memcpy(&h_, data_.data(), sizeof h_);
    for (auto step : {&TileCheck::header, &TileCheck::bounds, &TileCheck::polygons, &TileCheck::neighbours,
                      &TileCheck::detail, &TileCheck::off_mesh, &TileCheck::bv_tree}) {
      if (std::string problem = (this->*step)(); !problem.empty()) return problem;
    }
    return {};
  }

 private:
  template <class T>
  T read(std::uint64_t start, std::size_t index) const {
    T value;
    std::memcpy(&value, data_.data() + start + index * sizeof(T), sizeof(T));
    return value;
  }
  dtPoly poly(int i) const { return read<dtPoly>(layout_.polys, static_cast<std::size_t>(i)); }
  int ground_polys() const { return h_.offMeshBase; }

  std::string header() {
    if (h_.magic != DT_NAVMESH_MAGIC) return "not Detour tile data (wrong magic)";
    if (h_.version != DT_NAVMESH_VERSION) {
      return "Detour tile version " + to_string(h_.version) + ", this build reads " + to_string(DT_NAVMESH_VERSION);
    }
    // dtNavMesh::init places a single tile at the origin of its grid; one
    // elsewhere would never be found by a query.
    if (h_.x != 0 || h_.y != 0 || h_.layer != 0) return "the tile is not at (0, 0, 0) of its grid";
    const std::pair<const char*, int> counts[] = {{"polygon", h_.polyCount},
                                                  {"vertex", h_.vertCount},
                                                  {"link", h_.maxLinkCount},
                                                  {"detail mesh", h_.detailMeshCount},
                                                  {"detail vertex", h_.detailVertCount},
                                                  {"detail triangle", h_.detailTriCount},
                                                  {"bounding-volume node", h_.bvNodeCount},
                                                  {"off-mesh connection", h_.offMeshConCount}};
    for (const auto& [what, count] : counts) {
      if (count < 0) return std::string(what) + " count " + to_string(count) + " is negative";
    }
    if (h_.polyCount == 0) return "the tile has no polygons";
    // Detour writes the head of a free list at the last link on load.
    if (h_.maxLinkCount == 0) return "the tile has room for no links";
    layout_ = layout_of(h_);
    if (layout_.end != data_.size()) {
      return "the tile's counts lay out " + to_string(layout_.end) + " bytes, the data has " + to_string(data_.size());
    }
    // Ground polygons come first, then one polygon per off-mesh connection.
    if (h_.offMeshBase < 1 || h_.offMeshBase > h_.polyCount || h_.polyCount - h_.offMeshBase != h_.offMeshConCount) {
      return "off-mesh polygons from " + to_string(h_.offMeshBase) + " do not match " + to_string(h_.offMeshConCount) +
             " off-mesh connections among " + to_string(h_.polyCount) + " polygons";
    }
    if (!length_ok(h_.walkableHeight) || !length_ok(h_.walkableRadius) || !length_ok(h_.walkableClimb)) {
      return "the agent's height, radius or climb is negative, not finite or out of range";
    }
    return {};
  }

  std::string bounds() {
    if (!point_ok(h_.bmin) || !point_ok(h_.bmax)) return "the tile's bounds are not finite or out of range";
    for (int a = 0; a < 3; ++a) {
      if (h_.bmin[a] > h_.bmax[a]) return "the tile's bounds are inverted";
    }
    if (h_.bmax[0] - h_.bmin[0] < min_tile_side || h_.bmax[2] - h_.bmin[2] < min_tile_side) {
      return "the tile's width or depth is under 0.1 units";
    }
    for (int v = 0; v < h_.vertCount; ++v) {
      const float p[3] = {read<float>(layout_.verts, 3 * static_cast<std::size_t>(v)),
                          read<float>(layout_.verts, 3 * static_cast<std::size_t>(v) + 1),
                          read<float>(layout_.verts, 3 * static_cast<std::size_t>(v) + 2)};
      if (!point_ok(p)) return "vertex " + to_string(v) + " is not finite or out of range";
    }
    for (int v = 0; v < h_.detailVertCount * 3; ++v) {
      if (!coordinate_ok(read<float>(layout_.detail_verts, static_cast<std::size_t>(v)))) {
        return "detail vertex " + to_string(v / 3) + " is not finite or out of range";
      }
    }
    if (h_.bvNodeCount > 0) {
      // Queries scale offsets within the bounds by this into unsigned shorts.
      const float f = h_.bvQuantFactor;
      bool fits = std::isfinite(f) && f > 0.0f;
      for (int a = 0; a < 3 && fits; ++a) fits = (h_.bmax[a] - h_.bmin[a]) * f <= max_quantized;
      if (!fits) return "the bounding-volume scale does not fit the tile's bounds";
    }
    return {};
  }

  std::string polygons() {
    for (int i = 0; i < h_.polyCount; ++i) {
      const dtPoly p = poly(i);
      const std::string name = "polygon " + to_string(i);
      const bool ground = i < ground_polys();
      if (p.getType() != (ground ? DT_POLYTYPE_GROUND : DT_POLYTYPE_OFFMESH_CONNECTION)) {
        return name + " is of type " + to_string(p.getType()) + ", expected " +
               (ground ? "a ground polygon" : "an off-mesh connection");
      }
      // An off-mesh connection is a segment: its start and its end.
      const int min_verts = ground ? 3 : 2;
      const int max_verts = ground ? DT_VERTS_PER_POLYGON : 2;
      if (p.vertCount < min_verts || p.vertCount > max_verts) {
        return name + " has " + to_string(p.vertCount) + " vertices, expected " + to_string(min_verts) +
               (min_verts == max_verts ? "" : " to " + to_string(max_verts));
      }
      for (int j = 0; j < p.vertCount; ++j) {
        if (p.verts[j] >= h_.vertCount) {
          return name + " names vertex " + to_string(p.verts[j]) + ", the tile has " + to_string(h_.vertCount);
        }
        const unsigned short n = p.neis[j];
        if (n & DT_EXT_LINK) {
          if ((n & ~DT_EXT_LINK) > max_link_side) {
            return name + "'s edge " + to_string(j) + " links to side " + to_string(n & ~DT_EXT_LINK) +
                   " of the tile, which has sides 0 to " + to_string(max_link_side);
          }
        } else if (n > ground_polys()) {
          return name + "'s edge " + to_string(j) + " names neighbour " + to_string(n - 1) + ", the tile has " +
                 to_string(ground_polys()) + " ground polygons";
        }
      }
      // Detour rebuilds the links on load; a first link outside the list is damage all the same.
      if (p.firstLink != DT_NULL_LINK && p.firstLink >= static_cast<unsigned int>(h_.maxLinkCount)) {
        return name + "'s first link is " + to_string(p.firstLink) + ", the tile has room for " +
               to_string(h_.maxLinkCount);
      }
    }
    return {};
  }

  // Two ground polygons share an edge both ways round: a walk across an edge
  // that the polygon on the other side does not share back is a walk through
  // a wall, and a ray cast can bounce between such polygons without end.
  std::string neighbours() {
    for (int i = 0; i < ground_polys(); ++i) {
      const dtPoly p = poly(i);
      for (int j = 0; j < p.vertCount; ++j) {
        const unsigned short n = p.neis[j];
        if (n == 0 || (n & DT_EXT_LINK)) continue;
        const dtPoly q = poly(n - 1);
        const unsigned short a = p.verts[j], b = p.verts[(j + 1) % p.vertCount];
        bool shared = false;
        for (int k = 0; k < q.vertCount && !shared; ++k) {
          shared = q.neis[k] == i + 1 && q.verts[k] == b && q.verts[(k + 1) % q.vertCount] == a;
        }
        if (!shared) {
          return "polygon " + to_string(i) + "'s edge " + to_string(j) + " names neighbour " + to_string(n - 1) +
                 ", which does not share that edge back";
        }
      }
    }
    return {};
  }

  std::string detail() {
    if (h_.detailMeshCount < ground_polys()) {
      return "the tile has " + to_string(h_.detailMeshCount) + " detail meshes for " + to_string(ground_polys()) +
             " ground polygons";
    }
    for (int i = 0; i < ground_polys(); ++i) {
      const dtPolyDetail d = read<dtPolyDetail>(layout_.detail_meshes, static_cast<std::size_t>(i));
      const std::string name = "the detail mesh of polygon " + to_string(i);
      if (std::uint64_t{d.vertBase} + d.vertCount > static_cast<std::uint64_t>(h_.detailVertCount)) {
        return name + " takes detail vertices " + to_string(d.vertBase) + " to " +
               to_string(std::uint64_t{d.vertBase} + d.vertCount) + ", the tile has " + to_string(h_.detailVertCount);
      }
      // A height or a closest point is taken from the detail triangles; with none Detour has nothing to take it from.
      if (d.triCount == 0) return name + " has no triangles";
      if (std::uint64_t{d.triBase} + d.triCount > static_cast<std::uint64_t>(h_.detailTriCount)) {
        return name + " takes detail triangles " + to_string(d.triBase) + " to " +
               to_string(std::uint64_t{d.triBase} + d.triCount) + ", the tile has " + to_string(h_.detailTriCount);
      }
      // A triangle's corner is one of the polygon's vertices, then one of its own detail vertices.
      const int corners = poly(i).vertCount + d.vertCount;
      bool on_boundary = false;
      for (int t = 0; t < d.triCount; ++t) {
        const std::size_t tri = (std::size_t{d.triBase} + t) * 4;
        for (int k = 0; k < 3; ++k) {
          const unsigned char c = read<unsigned char>(layout_.detail_tris, tri + k);
          if (c >= corners) {
            return name + ": triangle " + to_string(t) + " names corner " + to_string(c) + " of " + to_string(corners);
          }
          on_boundary |= (dtGetDetailTriEdgeFlags(read<unsigned char>(layout_.detail_tris, tri + 3), k) &
                          DT_DETAIL_EDGE_BOUNDARY) != 0;
        }
      }
      // A point beside the polygon is moved onto the nearest of these edges;
      // with none, Detour has no edge to take it to.
      if (!on_boundary) return name + " has no triangle edge on the polygon's boundary";
    }
    return {};
  }

  std::string off_mesh() {
    for (int c = 0; c < h_.offMeshConCount; ++c) {
      const dtOffMeshConnection con = read<dtOffMeshConnection>(layout_.off_mesh, static_cast<std::size_t>(c));
      const std::string name = "off-mesh connection " + to_string(c);
      // Detour finds a connection from its polygon by that polygon's place after the ground polygons.
      if (con.poly != ground_polys() + c) {
        return name + " names polygon " + to_string(con.poly) + ", expected " + to_string(ground_polys() + c);
      }
      if (!point_ok(&con.pos[0]) || !point_ok(&con.pos[3]) || !length_ok(con.rad)) {
        return name + "'s ends or radius are not finite or out of range";
      }
    }
    return {};
  }

  std::string bv_tree() {
    for (int n = 0; n < h_.bvNodeCount; ++n) {
      const dtBVNode node = read<dtBVNode>(layout_.bv_nodes, static_cast<std::size_t>(n));
      const std::string name = "bounding-volume node " + to_string(n);
      if (node.i >= 0) {
        if (node.i >= ground_polys()) {
          return name + " names polygon " + to_string(node.i) + ", the tile has " + to_string(ground_polys()) +
                 " ground polygons";
        }
      } else if (n - static_cast<std::int64_t>(node.i) > h_.bvNodeCount) {
        // A negative index is how far to skip past a subtree the query misses.
        return name + " skips " + to_string(-static_cast<std::int64_t>(node.i)) + " nodes, past the end of the " +
               to_string(h_.bvNodeCount);
      }
    }
    return {};
  }

  std::span<const unsigned char> data_;
  dtMeshHeader h_{};
  Layout layout_;
};

}  // namespace

std::string navmesh_tile_problem(std::span<const unsigned char> data) { return TileCheck(data).run(); }

}  // namespace runtime
