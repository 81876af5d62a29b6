// The Detour tile inside a navigation mesh file, checked before Detour reads
// it: each damage below comes with a fresh checksum, as anything that can
// write the file can write, and is refused in one line naming the file and
// the problem.

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/navmesh_queries.h"
#include "runtime/navmesh_asset.h"
#include "support/scratch_dir.h"

namespace {

// NaN compares false with everything, so a range check that only asks "too small?" or "too large?"
// lets it through. The cases put it in a header field, a vertex and an off-mesh end.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A 2 x 2 square of two triangles (0 1 2 and 0 2 3, sharing the edge 0-2)
// and one off-mesh connection across it, as Detour's own builder lays it out.
std::vector<unsigned char> square_tile() {
  // Grid units, x y z for each vertex: 20 cells of 0.1 make the side 2.0 long.
  const unsigned short verts[] = {0, 0, 0, 20, 0, 0, 20, 0, 20, 0, 0, 20};
  constexpr unsigned short none = 0xffff;
  // Twelve shorts for each polygon: six vertex indices padded with `none`, then the neighbour
  // across each edge. Polygon 0's edge 2 (from 2 back to 0) names polygon 1, and polygon 1's edge
  // 0 (0 to 2) names polygon 0.
  const unsigned short polys[] = {0, 1, 2, none, none, none, none, none, 1,    none, none, none,
                                  0, 2, 3, none, none, none, 0,    none, none, none, none, none};
  const unsigned short flags[] = {1, 1};
  const unsigned char areas[] = {0, 0};
  // World units, unlike the vertices above. The start lies inside the tile's bounds, which the
  // builder needs to store the connection at all.
  const float link_ends[] = {0.5f, 0.0f, 0.5f, 1.5f, 0.0f, 1.5f};
  const float link_radius[] = {0.3f};
  const unsigned short link_flags[] = {1};
  const unsigned char link_areas[] = {0};
  const unsigned char link_dirs[] = {DT_OFFMESH_CON_BIDIR};
  const unsigned int link_ids[] = {7};

  // Zeroed fields count: the tile sits at (0, 0, 0), and with no detail mesh given the builder
  // makes its own, one triangle for each of the two polygons and no extra vertices.
  dtNavMeshCreateParams p{};
  p.verts = verts;
  p.vertCount = 4;
  p.polys = polys;
  p.polyFlags = flags;
  p.polyAreas = areas;
  p.polyCount = 2;
  p.nvp = DT_VERTS_PER_POLYGON;
  p.offMeshConVerts = link_ends;
  p.offMeshConRad = link_radius;
  p.offMeshConFlags = link_flags;
  p.offMeshConAreas = link_areas;
  p.offMeshConDir = link_dirs;
  p.offMeshConUserID = link_ids;
  p.offMeshConCount = 1;
  p.walkableHeight = 2.0f;
  p.walkableRadius = 0.4f;
  p.walkableClimb = 0.4f;
  p.bmin[0] = p.bmin[1] = p.bmin[2] = 0.0f;
  p.bmax[0] = p.bmax[2] = 2.0f;
  p.bmax[1] = 1.0f;
  p.cs = 0.1f;
  p.ch = 0.1f;
  // Without the tree there would be no nodes for the bounding-volume cases to spoil.
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  // An empty vector stands for a failed build; the first test asserts against it.
  if (!dtCreateNavMeshData(&p, &data, &size)) return {};
  std::vector<unsigned char> tile(data, data + size);
  // Detour allocated the block, so Detour's own free has to release it, after the copy is made.
  dtFree(data);
  return tile;
}

// The tile's arrays where Detour finds them, for the cases to spoil.
struct Tile {
  // The accessors below point into this buffer and work out their place at each call, so a pointer
  // taken before a resize or erase must not be kept.
  std::vector<unsigned char> bytes;

  dtMeshHeader& header() { return *reinterpret_cast<dtMeshHeader*>(bytes.data()); }
  // Walks Detour's order: vertices, polygons, links, detail meshes, detail vertices, detail
  // triangles, bounding-volume nodes, off-mesh connections. `which` runs from 0 to 7; seven sizes
  // are enough, as the last section's own size is never added. For the square tile that is 100 +
  // 72 + 96 + 120 + 24 + 0 + 8 + 64 bytes, so the connection starts at 484 and its 36 bytes end
  // the tile at 520. Offsets come from the header's present counts, so a spoiled count shifts the
  // sections after it.
  unsigned char* section(int which) {
    const dtMeshHeader& h = header();
    const std::size_t sizes[] = {sizeof(float) * 3 * h.vertCount,       sizeof(dtPoly) * h.polyCount,
                                 sizeof(dtLink) * h.maxLinkCount,       sizeof(dtPolyDetail) * h.detailMeshCount,
                                 sizeof(float) * 3 * h.detailVertCount, 4u * h.detailTriCount,
                                 sizeof(dtBVNode) * h.bvNodeCount};
    // Detour rounds the header and each array up to 4 bytes, so the same rounding is needed to
    // land on them.
    std::size_t offset = (sizeof(dtMeshHeader) + 3) & ~std::size_t{3};
    for (int i = 0; i < which; ++i) offset += (sizes[i] + 3) & ~std::size_t{3};
    return bytes.data() + offset;
  }
  // Three floats each: index 4 is the y of vertex 1. The tile has six vertices, the square's four
  // and two for the connection's ends.
  float* verts() { return reinterpret_cast<float*>(section(0)); }
  // Neighbours are stored plus one, with 0 for none: a `neis` value of 4 reads as polygon 3, and 2
  // as polygon 1.
  dtPoly* polys() { return reinterpret_cast<dtPoly*>(section(1)); }
  dtPolyDetail* details() { return reinterpret_cast<dtPolyDetail*>(section(3)); }
  // Four bytes each: three corners, then the flags that mark edges on the polygon's boundary.
  unsigned char* detail_tris() { return section(5); }
  // A leaf's `i` is its polygon; a negative `i` is how many nodes to skip when the box is missed.
  // Node 0 is the root here, node 1 a leaf.
  dtBVNode* bv_nodes() { return reinterpret_cast<dtBVNode*>(section(6)); }
  dtOffMeshConnection* off_mesh() { return reinterpret_cast<dtOffMeshConnection*>(section(7)); }
  /// Drops the first element of array `which` (and lowers its count with `count`).
  void drop_first(int which, std::size_t element_size, int& count) {
    // Found before the count drops, since the count takes part in the offsets of later sections.
    unsigned char* at = section(which);
    bytes.erase(bytes.begin() + (at - bytes.data()), bytes.begin() + (at - bytes.data()) + element_size);
    // `count` refers into the header at the front of the same buffer. Erasing further back neither
    // reallocates nor moves the header, so the reference still holds.
    --count;
  }
};

class NavmeshTileCheck : public ::testing::Test {
 protected:
  /// Writes the tile as the bake does (size and checksum to match) and reads it back.
  bool round_trip(const std::vector<unsigned char>& tile, std::string& error) {
    runtime::NavMeshBake bake;
    bake.data = tile;
    // False means a failed write as well as a refused read, so callers look at the error text too.
    if (!runtime::write_navmesh_file(file_, bake, error)) return false;
    runtime::NavMeshBake read;
    const bool ok = runtime::read_navmesh_file(file_, read, error);
    // A file that is accepted must give back exactly the bytes that went in.
    EXPECT_TRUE(!ok || read.data == tile);
    return ok;
  }

  // Declared before `file_`, whose initializer uses it; members are built in this order.
  support::ScratchDir dir_{"navmesh-tile"};
  const std::filesystem::path file_ = dir_ / "Square.navmesh";
};

TEST_F(NavmeshTileCheck, ATileAsDetoursBuilderWritesItIsAcceptedAndAnswersQueries) {
  Tile t{square_tile()};
  ASSERT_FALSE(t.bytes.empty());
  // Two ground polygons and the one Detour adds for the off-mesh connection, which is polygon 2.
  ASSERT_EQ(t.header().polyCount, 3);
  ASSERT_EQ(t.header().offMeshConCount, 1);
  std::string error;
  EXPECT_TRUE(round_trip(t.bytes, error)) << error;
  fuzz::query_navmesh(t.bytes);
}

TEST_F(NavmeshTileCheck, EachDamageIsRefusedInOneLineThoughTheChecksumFits) {
  struct Case {
    const char* name;
    // Changes a fresh tile in place; the checksum is made afterwards, when the tile is written.
    std::function<void(Tile&)> spoil;
    // A part of the expected message, enough to show that the intended check refused the tile and
    // not another one.
    const char* says;
  };
  // The numbers in the messages follow from the square tile. One more polygon adds 32 bytes, 520
  // to 552. Vertex 6 is one past the last of six. Polygon 0's edge 0 runs from 0 to 1, which
  // polygon 1 lacks, so naming it there is one-sided. The link and detail-mesh cases remove the
  // data along with the count, so the sizes still add up and a later check has to catch them.
  const Case cases[] = {
      {"one polygon more than the data holds", [](Tile& t) { ++t.header().polyCount; },
       "the tile's counts lay out 552 bytes, the data has 520"},
      {"a vertex fewer", [](Tile& t) { --t.header().vertCount; }, "the tile's counts lay out"},
      {"a negative count", [](Tile& t) { t.header().detailTriCount = -1; }, "detail triangle count -1 is negative"},
      {"no polygons", [](Tile& t) { t.header().polyCount = 0; }, "the tile has no polygons"},
      {"no room for links",
       [](Tile& t) {
         while (t.header().maxLinkCount > 0) t.drop_first(2, sizeof(dtLink), t.header().maxLinkCount);
       },
       "room for no links"},
      {"cut short", [](Tile& t) { t.bytes.resize(60); }, "shorter than a Detour tile header (60 bytes of 100)"},
      {"not Detour's magic", [](Tile& t) { t.header().magic = 0x12345678; }, "not Detour tile data"},
      {"another Detour version", [](Tile& t) { t.header().version = 6; }, "Detour tile version 6, this build reads 7"},
      {"a tile away from the grid's origin", [](Tile& t) { t.header().x = 1; }, "not at (0, 0, 0)"},
      {"ground polygons overlapping the off-mesh ones", [](Tile& t) { t.header().offMeshBase = 3; },
       "off-mesh polygons from 3 do not match 1 off-mesh connections"},
      {"an agent climb that is not a number", [](Tile& t) { t.header().walkableClimb = nan; }, "climb"},
      {"inverted bounds", [](Tile& t) { t.header().bmin[1] = 5.0f; }, "bounds are inverted"},
      {"infinite bounds", [](Tile& t) { t.header().bmax[2] = INFINITY; }, "bounds are not finite"},
      {"a tile too narrow to grid", [](Tile& t) { t.header().bmax[0] = 0.01f; }, "width or depth is under 0.1"},
      {"no bounding-volume scale", [](Tile& t) { t.header().bvQuantFactor = 0.0f; }, "bounding-volume scale"},
      {"a bounding-volume scale past unsigned shorts", [](Tile& t) { t.header().bvQuantFactor = 1e5f; },
       "bounding-volume scale"},
      {"a vertex that is not a number", [](Tile& t) { t.verts()[4] = nan; }, "vertex 1 is not finite"},
      {"a vertex far beyond any level", [](Tile& t) { t.verts()[0] = 1e30f; }, "vertex 0 is not finite or out"},
      {"seven vertices", [](Tile& t) { t.polys()[0].vertCount = 7; }, "polygon 0 has 7 vertices, expected 3 to 6"},
      {"a ground polygon of two vertices", [](Tile& t) { t.polys()[1].vertCount = 2; }, "polygon 1 has 2 vertices"},
      {"a vertex past the last", [](Tile& t) { t.polys()[1].verts[2] = 6; },
       "polygon 1 names vertex 6, the tile has 6"},
      {"a neighbour past the ground polygons", [](Tile& t) { t.polys()[0].neis[0] = 4; },
       "polygon 0's edge 0 names neighbour 3, the tile has 2 ground polygons"},
      {"a neighbour that does not share the edge back", [](Tile& t) { t.polys()[0].neis[0] = 2; },
       "polygon 0's edge 0 names neighbour 1, which does not share that edge back"},
      {"an external link to no side", [](Tile& t) { t.polys()[0].neis[0] = DT_EXT_LINK | 9; }, "links to side 9"},
      {"a first link past the links", [](Tile& t) { t.polys()[0].firstLink = 1000; }, "polygon 0's first link is 1000"},
      {"a ground polygon typed as an off-mesh connection",
       [](Tile& t) { t.polys()[0].setType(DT_POLYTYPE_OFFMESH_CONNECTION); },
       "polygon 0 is of type 1, expected a ground polygon"},
      {"an off-mesh polygon typed as ground", [](Tile& t) { t.polys()[2].setType(DT_POLYTYPE_GROUND); },
       "polygon 2 is of type 0, expected an off-mesh connection"},
      {"a detail mesh short", [](Tile& t) { t.drop_first(3, sizeof(dtPolyDetail), t.header().detailMeshCount); },
       "1 detail meshes for 2 ground polygons"},
      {"detail vertices past the last", [](Tile& t) { t.details()[0].vertCount = 1; },
       "the detail mesh of polygon 0 takes detail vertices 0 to 1, the tile has 0"},
      {"detail triangles past the last", [](Tile& t) { t.details()[1].triBase = 2; },
       "the detail mesh of polygon 1 takes detail triangles 2 to 3, the tile has 2"},
      {"a detail mesh without triangles", [](Tile& t) { t.details()[1].triCount = 0; },
       "the detail mesh of polygon 1 has no triangles"},
      {"a detail triangle corner past the polygon's", [](Tile& t) { t.detail_tris()[1] = 3; },
       "triangle 0 names corner 3 of 3"},
      {"detail triangles with no edge on the polygon's boundary",
       [](Tile& t) {
         const dtPolyDetail& d = t.details()[1];
         // Polygon 1 owns one triangle at base 1, so this clears byte (1 + 0) * 4 + 3 = 7, its
         // edge flags.
         for (int k = 0; k < d.triCount; ++k) t.detail_tris()[(d.triBase + k) * 4 + 3] = 0;
       },
       "the detail mesh of polygon 1 has no triangle edge on the polygon's boundary"},
      {"an off-mesh connection on a ground polygon", [](Tile& t) { t.off_mesh()[0].poly = 1; },
       "off-mesh connection 0 names polygon 1, expected 2"},
      {"an off-mesh end that is not a number", [](Tile& t) { t.off_mesh()[0].pos[4] = nan; },
       "off-mesh connection 0's ends or radius"},
      {"a negative off-mesh radius", [](Tile& t) { t.off_mesh()[0].rad = -1.0f; },
       "off-mesh connection 0's ends or radius"},
      {"a bounding-volume leaf on the off-mesh polygon", [](Tile& t) { t.bv_nodes()[1].i = 2; },
       "bounding-volume node 1 names polygon 2, the tile has 2 ground polygons"},
      {"a bounding-volume skip past the tree", [](Tile& t) { t.bv_nodes()[0].i = -5; },
       "bounding-volume node 0 skips 5 nodes, past the end of the 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so one damage cannot hide behind another.
    Tile t{square_tile()};
    c.spoil(t);
    std::string error;
    EXPECT_FALSE(round_trip(t.bytes, error));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It also tells a refusal from a write that failed.
    EXPECT_EQ(error.rfind(file_.string() + ": damaged (", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
