#pragma once
// Validation of one Detour tile (the data dtCreateNavMeshData writes) before
// dtNavMesh::init sees it. Detour trusts every count, offset and index of a
// tile: a polygon count one too high shifts every array it lays out, and an
// index past its array is read, or written, where the next allocation lives.
// The checksum of the file does not stand in for this: whatever writes the
// file can write its checksum.

#include <cstddef>
#include <span>
#include <string>

namespace runtime {

/// The first problem that keeps Detour from reading `data` safely as a
/// single-tile mesh, as a phrase ("polygon 3 names vertex 140, the tile has
/// 133 vertices"); empty when there is none. Checks the tile header (magic,
/// version, counts against the size of the data in Detour's layout, bounds),
/// every polygon's vertices, neighbours and type, the detail meshes, the
/// off-mesh connections, the bounding-volume tree and every coordinate.
std::string navmesh_tile_problem(std::span<const unsigned char> data);

}  // namespace runtime
