#pragma once
// The navigation facility on Detour: the current scene's baked mesh, a
// query object for it, and a DetourCrowd whose agents avoid each other.
//
// The mesh is loaded in the scene's first frame when the scene ships one, or
// when the first agent of the scene asks for it (a scene without a mesh
// file or agents reads nothing and logs nothing); it is checked against the
// scene's geometry and refused, with one log line, when it is missing,
// stale or damaged. It is never baked at run time.
// update() moves every agent once per frame; with no agents it costs one
// branch.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/navigation.h"
#include "runtime/navmesh_asset.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtQueryFilter;

namespace runtime {

class World;

class NavigationService final : public platform::Navigation {
 public:
  /// Most agents one scene's crowd holds; more are refused with a log line.
  static constexpr int max_agents = 64;
  /// The largest agent radius the crowd plans for, units.
  static constexpr float max_agent_radius = 2.0f;
  /// How far from the mesh a destination or an agent's position may lie and
  /// still count as on it: the mesh keeps an agent's radius from walls and a
  /// target often stands on or against one (x and z), and positions are taken
  /// at feet or at a body's middle (y).
  static constexpr platform::Vec3 on_mesh_extents{2.0f, 4.0f, 2.0f};

  explicit NavigationService(World& world);
  ~NavigationService() override;
  NavigationService(const NavigationService&) = delete;
  NavigationService& operator=(const NavigationService&) = delete;

  /// One frame of motion for every agent; `dt` in scaled seconds.
  void update(float dt);

  bool has_mesh() override;
  bool sample_position(platform::Vec3 point, float max_distance, platform::Vec3& nearest) override;
  void add_agent(platform::NavigationAgent& agent) override;
  void remove_agent(platform::NavigationAgent& agent) override;
  bool set_destination(platform::NavigationAgent& agent, platform::Vec3 destination) override;
  bool warp(platform::NavigationAgent& agent, platform::Vec3 position) override;

  /// The scene the loaded mesh belongs to ("" while none is loaded).
  const std::string& mesh_scene() const { return mesh_scene_; }

 private:
  void ensure_current();
  void load_mesh();
  void drop_mesh();
  bool nearest_on_mesh(platform::Vec3 point, platform::Vec3 half_extents, platform::Vec3& nearest,
                       unsigned int* ref = nullptr) const;
  /// The mesh point nearest to a destination of `agent`, and its polygon.
  bool destination_on_mesh(platform::NavigationAgent& agent, platform::Vec3 destination, platform::Vec3& nearest,
                           unsigned int& ref) const;
  /// Puts the agent into the crowd at `position`; false (one log line) off the mesh.
  bool place(platform::NavigationAgent& agent, platform::Vec3 position);
  void unplace(platform::NavigationAgent& agent);
  void sync_parameters(platform::NavigationAgent& agent);
  void request_target(platform::NavigationAgent& agent);

  World& world_;
  std::uint64_t loaded_change_ = ~std::uint64_t{0};  // World::scene_changes() the mesh was loaded for
  std::uint64_t opened_change_ = ~std::uint64_t{0};  // the scene change whose first frame has been seen
  std::string mesh_scene_;
  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh_;
  std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
  std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd_;
  std::unique_ptr<dtQueryFilter> filter_;
  std::vector<platform::NavigationAgent*> members_;  // running agents, in the order they joined
};

}  // namespace runtime
