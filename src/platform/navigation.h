#pragma once
// The navigation facility: the current scene's navigation mesh (baked ahead
// of time from the scene's walkable geometry, loaded with the scene, never
// built while playing) and the crowd of agents that walk on it.
//
// Agents join and leave the crowd by themselves as they start and stop
// running. The game steers them through their fields (see NavigationAgent);
// the facility moves them once per frame, after the routines and before
// the late steps.

#include "platform/math.h"

namespace platform {

class NavigationAgent;

class Navigation {
 public:
  virtual ~Navigation() = default;

  /// Whether the current scene has a usable navigation mesh (loading it now
  /// if the scene changed; a missing, stale or damaged file logs one line
  /// and reads as false).
  virtual bool has_mesh() = 0;
  /// The point of the mesh nearest to `point` within `max_distance` (each
  /// axis), written to `nearest`. False when there is none or no mesh.
  virtual bool sample_position(Vec3 point, float max_distance, Vec3& nearest) = 0;

  // Agents (called by NavigationAgent) --------------------------------------
  /// Places the agent on the mesh at its object's position.
  virtual void add_agent(NavigationAgent& agent) = 0;
  virtual void remove_agent(NavigationAgent& agent) = 0;
  /// Plans the agent's path to the mesh point nearest to `destination`.
  /// False, with one log line until the next success, when the point is off
  /// the mesh or the agent is not on one; the agent keeps its previous path.
  virtual bool set_destination(NavigationAgent& agent, Vec3 destination) = 0;
  /// Moves the agent to `position` (snapped to the mesh) and drops its path.
  virtual bool warp(NavigationAgent& agent, Vec3 position) = 0;
};

}  // namespace platform
