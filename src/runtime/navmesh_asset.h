#pragma once
// Navigation mesh assets: the walkable geometry of a scene, its bake with
// Recast, and the file that stores the result beside the scene
// (content/scenes/<Name>.navmesh).
//
// The geometry is every solid collider that does not move: not a trigger,
// on an object that carries nothing but colliders, with no rigid body or
// animator on an ancestor.
// Inactive objects count too: level content is switched on while playing,
// and a mesh baked without it would not fit the level.
//
// The file carries a hash of the geometry and of the bake settings, so that
// a mesh that no longer fits its scene is told apart from a current one
// without baking again.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_object.h"
#include "runtime/scene_navigation.h"

namespace runtime {

/// Bumped whenever the file layout or the bake changes, which makes every
/// shipped mesh stale until baked again.
inline constexpr std::uint32_t navmesh_format_version = 1;
/// Larger files are refused before they are read.
inline constexpr std::uintmax_t max_navmesh_file_size = 64u << 20;
/// Bytes before the mesh data: magic, version, sizes, hashes.
inline constexpr std::size_t navmesh_header_size = 32;

/// The triangles the bake reads, with the hash of everything that shapes them.
struct NavGeometry {
  std::vector<float> vertices;  // x, y, z per vertex, world space
  std::vector<int> triangles;   // three vertex indices each, outward facing
  std::size_t colliders = 0;    // how many colliders contributed
  std::uint64_t hash = 0;
};

/// Gathers the geometry one object at a time, in scene order.
class NavGeometryBuilder {
 public:
  explicit NavGeometryBuilder(const NavBakeSettings& settings = {});
  /// Adds the object's own static solid colliders (not its children's).
  void add_object(const platform::GameObject& object);
  /// Adds the object and its whole subtree.
  void add_tree(const platform::GameObject& root);
  NavGeometry finish();

 private:
  void add_triangle(int a, int b, int c, platform::Vec3 inside);
  int add_vertex(platform::Vec3 v);
  void hash_bytes(const void* data, std::size_t size);
  template <class T>
  void hash_value(const T& v) {
    hash_bytes(&v, sizeof v);
  }

  NavGeometry geometry_;
};

/// Whether the object's own colliders are the level's fixed structure (what
/// a bake reads when they are solid): it carries nothing but shapes and their
/// looks, and no body or animator on it or above it moves them.
bool is_fixed_structure(const platform::GameObject& object);

/// The geometry of the objects under `roots`.
NavGeometry collect_nav_geometry(const std::vector<std::unique_ptr<platform::GameObject>>& roots,
                                 const NavBakeSettings& settings = {});

/// A baked mesh: Detour's navigation mesh data and the hash it was baked from.
struct NavMeshBake {
  std::vector<unsigned char> data;
  std::uint64_t geometry_hash = 0;
  int polygons = 0;
  double milliseconds = 0.0;  // how long the bake took
};

/// Bakes `geometry` with Recast. False, with the reason in `error`, when
/// there is nothing walkable or a step of the bake fails.
bool bake_navmesh(const NavGeometry& geometry, const NavBakeSettings& settings, NavMeshBake& out, std::string& error);

/// content/scenes/<scene>.navmesh.
std::filesystem::path navmesh_file(const std::filesystem::path& content_dir, std::string_view scene);

/// Writes the file (through a temporary file, so a failed write never leaves a half file).
bool write_navmesh_file(const std::filesystem::path& path, const NavMeshBake& bake, std::string& error);

/// Reads and checks a file: false, with "<file>: <problem>" in `error`, when it
/// is missing, too large, not a navigation mesh, of another version, or damaged
/// (a size or checksum that does not match, or Detour tile data that Detour
/// could not read safely: see navmesh_tile_check.h).
bool read_navmesh_file(const std::filesystem::path& path, NavMeshBake& out, std::string& error);

/// The same checks on the bytes of a file, `name` standing for it in `error`.
bool parse_navmesh(std::span<const unsigned char> bytes, const std::string& name, NavMeshBake& out, std::string& error);

/// The checksum the file's header keeps of the mesh data after it.
std::uint64_t navmesh_checksum(std::span<const unsigned char> data);
/// Where the header keeps the size and the checksum of the mesh data.
inline constexpr std::size_t navmesh_data_size_offset = 12;
inline constexpr std::size_t navmesh_checksum_offset = 24;

}  // namespace runtime

namespace runtime {

/// Whether content/scenes/<scene>.navmesh reads and was baked from the
/// scene's present geometry and its own bake settings (its "navigation").
/// False, with the problem and the command that fixes it in `error`. The
/// scene's component classes must be registered.
bool navmesh_is_current(const std::filesystem::path& content_dir, std::string_view scene, std::string& error);

}  // namespace runtime
