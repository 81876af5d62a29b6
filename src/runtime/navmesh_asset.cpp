#include "runtime/navmesh_asset.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/animator.h"
#include "platform/colliders.h"
#include "platform/component.h"
#include "platform/rendering.h"
#include "platform/rigidbody.h"
#include "runtime/fnv1a.h"
#include "runtime/navmesh_tile_check.h"

namespace runtime {

using platform::GameObject;
using platform::Quat;
using platform::Vec3;

namespace {

bool moves(const GameObject& object) {
  // The structure of a level is objects that are only shape (and how it is
  // drawn). One that also carries behaviour (a key, a prop to throw, an
  // agent) may be carried off, and leaving its footprint in the mesh would
  // leave a hole where it lay.
  for (const auto& c : object.components()) {
    if (c->alive() && dynamic_cast<const platform::Collider*>(c.get()) == nullptr && !platform::only_draws(*c))
      return true;
  }
  // A collider that a body owns (its own object's or an ancestor's) moves
  // with the body, and one under an animator swings with it (a door leaf):
  // no floor or wall. A closed door baked into the mesh would wall off its
  // doorway for good.
  return object.get_component_in_parent<platform::Rigidbody>() != nullptr ||
         object.get_component_in_parent<platform::Animator>() != nullptr;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool is_fixed_structure(const GameObject& object) { return !moves(object); }

NavGeometryBuilder::NavGeometryBuilder(const NavBakeSettings& settings) {
  geometry_.hash = fnv1a_offset;
  hash_value(navmesh_format_version);
  hash_value(settings);
}

void NavGeometryBuilder::hash_bytes(const void* data, std::size_t size) {
  geometry_.hash = fnv1a(data, size, geometry_.hash);
}

int NavGeometryBuilder::add_vertex(Vec3 v) {
  geometry_.vertices.insert(geometry_.vertices.end(), {v.x, v.y, v.z});
  return static_cast<int>(geometry_.vertices.size() / 3 - 1);
}

// Recast takes a triangle's up side from the winding (the cross product of
// its first two edges); each shape is convex, so a point inside it tells
// which side is out.
void NavGeometryBuilder::add_triangle(int a, int b, int c, Vec3 inside) {
  auto at = [&](int i) {
    const float* p = &geometry_.vertices[static_cast<std::size_t>(i) * 3];
    return Vec3{p[0], p[1], p[2]};
  };
  const Vec3 va = at(a), vb = at(b), vc = at(c);
  const Vec3 n = glm::cross(vb - va, vc - va);
  if (glm::dot(n, n) <= 1e-12f) return;  // degenerate (a pole of a sphere)
  const Vec3 centroid = (va + vb + vc) / 3.0f;
  if (glm::dot(n, centroid - inside) < 0.0f) std::swap(b, c);
  geometry_.triangles.insert(geometry_.triangles.end(), {a, b, c});
}

void NavGeometryBuilder::add_object(const GameObject& object) {
  if (!object.alive() || moves(object)) return;
  for (const auto& component : object.components()) {
    const auto* collider = dynamic_cast<const platform::Collider*>(component.get());
    if (collider == nullptr || !collider->alive() || collider->isTrigger) continue;
    // What places the collider: the local placements up the parent chain and
    // the shape's own values, hashed as read from the scene file.
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
      hash_value(o->transform().local_position());
      hash_value(o->transform().local_rotation());
    }
    hash_value(collider->center);
    const Vec3 origin = object.transform().position();
    const Quat rotation = object.transform().rotation();
    const Vec3 centre = origin + platform::rotate(rotation, collider->center);
    if (!finite(centre)) continue;
    auto world = [&](Vec3 local) { return centre + platform::rotate(rotation, local); };

    if (const auto* box = dynamic_cast<const platform::BoxCollider*>(collider)) {
      const char kind = 'B';
      hash_value(kind);
      hash_value(box->size);
      const Vec3 h = box->size * 0.5f;
      if (!finite(h) || !(h.x > 0 && h.y > 0 && h.z > 0)) continue;
      std::array<int, 8> v{};
      for (int i = 0; i < 8; ++i) {
        v[static_cast<std::size_t>(i)] =
            add_vertex(world({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z}));
      }
      // Two triangles per face; corners by their bit pattern (x = 1, y = 2, z = 4).
      static constexpr int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                          {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
      for (const auto& f : faces) {
        add_triangle(v[f[0]], v[f[1]], v[f[2]], centre);
        add_triangle(v[f[0]], v[f[2]], v[f[3]], centre);
      }
    } else {
      float radius = 0.0f;
      float half_middle = 0.0f;  // half the straight part of a capsule
      if (const auto* sphere = dynamic_cast<const platform::SphereCollider*>(collider)) {
        const char kind = 'S';
        hash_value(kind);
        hash_value(sphere->radius);
        radius = sphere->radius;
      } else if (const auto* capsule = dynamic_cast<const platform::CapsuleCollider*>(collider)) {
        const char kind = 'C';
        hash_value(kind);
        hash_value(capsule->radius);
        hash_value(capsule->height);
        radius = capsule->radius;
        half_middle = std::max(0.0f, capsule->height * 0.5f - capsule->radius);
      } else {
        continue;
      }
      if (!std::isfinite(radius) || !std::isfinite(half_middle) || !(radius > 0.0f)) continue;
      // A coarse sphere (split at its equator into two caps for a capsule):
      // the mesh only needs where the shape blocks and where its top is.
      constexpr int rings = 6;
      constexpr int segments = 8;
      std::vector<int> ring_start;
      for (int r = 0; r <= rings + 1; ++r) {
        // Rings 0..3 form the upper cap, 4..7 the lower; 3 and 4 are both the equator.
        const int k = r <= rings / 2 ? r : r - 1;
        const float polar = static_cast<float>(M_PI) * static_cast<float>(k) / rings;
        const float y = radius * std::cos(polar) + (r <= rings / 2 ? half_middle : -half_middle);
        const float ring_radius = radius * std::sin(polar);
        ring_start.push_back(static_cast<int>(geometry_.vertices.size() / 3));
        for (int s = 0; s < segments; ++s) {
          const float a = 2.0f * static_cast<float>(M_PI) * static_cast<float>(s) / segments;
          add_vertex(world({ring_radius * std::cos(a), y, ring_radius * std::sin(a)}));
        }
      }
      for (std::size_t r = 0; r + 1 < ring_start.size(); ++r) {
        for (int s = 0; s < segments; ++s) {
          const int n = (s + 1) % segments;
          const int a = ring_start[r] + s, b = ring_start[r] + n;
          const int c = ring_start[r + 1] + n, d = ring_start[r + 1] + s;
          add_triangle(a, b, c, centre);
          add_triangle(a, c, d, centre);
        }
      }
    }
    ++geometry_.colliders;
  }
}

void NavGeometryBuilder::add_tree(const GameObject& root) {
  add_object(root);
  for (std::size_t i = 0; i < root.child_count(); ++i) add_tree(root.child(static_cast<std::ptrdiff_t>(i)));
}

NavGeometry NavGeometryBuilder::finish() { return std::move(geometry_); }

NavGeometry collect_nav_geometry(const std::vector<std::unique_ptr<GameObject>>& roots,
                                 const NavBakeSettings& settings) {
  NavGeometryBuilder builder(settings);
  for (const auto& root : roots) builder.add_tree(*root);
  return builder.finish();
}

// The file -------------------------------------------------------------------------

namespace {

constexpr std::array<char, 8> file_magic{'H', 'N', 'A', 'V', 'M', 'E', 'S', 'H'};

struct FileHeader {
  std::array<char, 8> magic = file_magic;
  std::uint32_t version = navmesh_format_version;
  std::uint32_t data_size = 0;
  std::uint64_t geometry_hash = 0;
  std::uint64_t data_checksum = 0;  // of the mesh data, to tell a damaged file
};
static_assert(sizeof(FileHeader) == navmesh_header_size);
static_assert(offsetof(FileHeader, data_size) == navmesh_data_size_offset);
static_assert(offsetof(FileHeader, data_checksum) == navmesh_checksum_offset);

}  // namespace

std::filesystem::path navmesh_file(const std::filesystem::path& content_dir, std::string_view scene) {
  return content_dir / "scenes" / (std::string(scene) + ".navmesh");
}

bool write_navmesh_file(const std::filesystem::path& path, const NavMeshBake& bake, std::string& error) {
  FileHeader header;
  header.data_size = static_cast<std::uint32_t>(bake.data.size());
  header.geometry_hash = bake.geometry_hash;
  header.data_checksum = navmesh_checksum(bake.data);
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(bake.data.data()), static_cast<std::streamsize>(bake.data.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      error = path.string() + ": cannot be written";
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    error = path.string() + ": cannot be written";
    return false;
  }
  return true;
}

bool read_navmesh_file(const std::filesystem::path& path, NavMeshBake& out, std::string& error) {
  const std::string name = path.string();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    error = name + ": missing";
    return false;
  }
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = name + ": not a regular file";
    return false;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > max_navmesh_file_size) {
    error = name + ": " + (ec ? "cannot be read" : "larger than " + std::to_string(max_navmesh_file_size) + " bytes");
    return false;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    error = name + ": cannot be read";
    return false;
  }
  return parse_navmesh(bytes, name, out, error);
}

bool parse_navmesh(std::span<const unsigned char> bytes, const std::string& name, NavMeshBake& out,
                   std::string& error) {
  if (bytes.size() < sizeof(FileHeader)) {
    error = name + ": too short for a navigation mesh";
    return false;
  }
  FileHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.magic != file_magic) {
    error = name + ": not a navigation mesh file";
    return false;
  }
  if (header.version != navmesh_format_version) {
    error = name + ": format version " + std::to_string(header.version) + ", this build reads " +
            std::to_string(navmesh_format_version);
    return false;
  }
  const std::span<const unsigned char> data = bytes.subspan(sizeof header);
  if (header.data_size != data.size() || header.data_size == 0) {
    error = name + ": damaged (the mesh data is " + std::to_string(data.size()) + " bytes, the header says " +
            std::to_string(header.data_size) + ")";
    return false;
  }
  if (navmesh_checksum(data) != header.data_checksum) {
    error = name + ": damaged (checksum mismatch)";
    return false;
  }
  if (const std::string problem = navmesh_tile_problem(data); !problem.empty()) {
    error = name + ": damaged (" + problem + ")";
    return false;
  }
  out.data.assign(data.begin(), data.end());
  out.geometry_hash = header.geometry_hash;
  return true;
}

std::uint64_t navmesh_checksum(std::span<const unsigned char> data) { return fnv1a(data.data(), data.size()); }

}  // namespace runtime

#include "runtime/scene_loader.h"

namespace runtime {

bool navmesh_is_current(const std::filesystem::path& content_dir, std::string_view scene, std::string& error) {
  const std::string remedy = " (run: haunted bake " + std::string(scene) + ")";
  SceneLoadResult loaded = load_scene(content_dir, scene);
  if (!loaded.ok()) {
    error = loaded.error_text();
    return false;
  }
  NavMeshBake bake;
  if (!read_navmesh_file(navmesh_file(content_dir, scene), bake, error)) {
    error += remedy;
    return false;
  }
  if (collect_nav_geometry(loaded.scene->roots, loaded.scene->navigation).hash != bake.geometry_hash) {
    error = navmesh_file(content_dir, scene).string() +
            ": stale, the scene's geometry or navigation settings changed since it was baked" + remedy;
    return false;
  }
  return true;
}

}  // namespace runtime
