#pragma once
// What the game asks of a navigation mesh, asked of one the reader accepted:
// Detour reads the tile with no checks of its own, so a tile that passes the
// reader but is still unsafe shows here as a crash or a hang of the fuzzer.

#include <span>

namespace fuzz {

/// Loads the Detour tile data as the navigation service does, then finds
/// nearest points, paths, wall distances and ray casts around the tile and
/// walks a crowd agent across it.
void query_navmesh(std::span<const unsigned char> tile);

}  // namespace fuzz
