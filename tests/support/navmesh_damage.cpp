/*
 * Loads the whole mesh file into memory, changes one count in the Detour header and writes the
 * file back with a matching checksum, so a checksum comparison alone cannot reveal the change.
 */
#include "support/navmesh_damage.h"

#include <DetourNavMesh.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <vector>

#include "runtime/navmesh_asset.h"

namespace support {

void add_a_polygon_keeping_the_checksum(const std::filesystem::path& mesh) {
  std::vector<unsigned char> bytes;
  {
    std::ifstream in(mesh, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t at = runtime::navmesh_header_size + offsetof(dtMeshHeader, polyCount);
  // Both copies of the count below stay inside the buffer because the file header and a whole
  // dtMeshHeader must fit first.
  if (bytes.size() < runtime::navmesh_header_size + sizeof(dtMeshHeader)) {
    throw std::runtime_error(mesh.string() + ": too short to hold a tile");
  }
  std::int32_t polygons = 0;
  std::memcpy(&polygons, &bytes[at], sizeof polygons);
  ++polygons;
  std::memcpy(&bytes[at], &polygons, sizeof polygons);
  // Covers only the bytes behind the file header, so it must follow the count's change.
  const std::uint64_t checksum = runtime::navmesh_checksum(std::span(bytes).subspan(runtime::navmesh_header_size));
  std::memcpy(&bytes[runtime::navmesh_checksum_offset], &checksum, sizeof checksum);
  std::ofstream(mesh, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace support
