#pragma once
// A scene file's "navigation" object: how its navigation mesh is baked, at
// the scale its colliders are authored in. `haunted bake` bakes with these
// settings and the game's mesh check hashes them, so a mesh baked for other
// settings is stale.

#include <nlohmann/json.hpp>

namespace runtime {

/// How the walkable surface is found; part of the mesh's hash. The defaults
/// fit a scene authored in metres.
struct NavBakeSettings {
  float cell_size = 0.1f;         // horizontal voxel size, units
  float cell_height = 0.05f;      // vertical voxel size, units
  float agent_height = 2.0f;      // headroom an agent needs, units
  float agent_radius = 0.4f;      // the walkable area keeps this far from walls, units
  float agent_max_climb = 0.4f;   // highest step walked up, units
  float agent_max_slope = 45.0f;  // steepest walkable slope, degrees
  float region_min_size = 8.0f;   // smallest island kept, cells across
  float region_merge_size = 20.0f;
  float edge_max_length = 12.0f;         // units
  float edge_max_error = 1.3f;           // cells
  float detail_sample_distance = 6.0f;   // cells
  float detail_sample_max_error = 1.0f;  // cell heights
};

/// Reads `j` into `out` (keys absent keep their defaults); platform::FieldError
/// with the pointer below "navigation" on an unknown key or a bad value.
void read_scene_navigation(const nlohmann::json& j, NavBakeSettings& out);

}  // namespace runtime
