#pragma once
// Damage to a navigation mesh file that its checksum does not show: the
// Detour tile is changed and the checksum written again to fit, as anything
// that can write the file can do.

#include <filesystem>

namespace support {

/// Raises the tile header's polygon count by one and recomputes the file's checksum.
void add_a_polygon_keeping_the_checksum(const std::filesystem::path& mesh);

}  // namespace support
