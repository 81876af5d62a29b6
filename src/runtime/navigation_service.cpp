#include "runtime/navigation_service.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/character_mover.h"
#include "platform/navigation_agent.h"
#include "runtime/world.h"

namespace runtime {

using platform::NavigationAgent;
using platform::Vec3;

namespace {

// An agent this close to its destination (horizontally) has arrived.
constexpr float arrival_distance = 0.05f;
// The object moved this far since the update placed it: a teleport (a
// spawn point, a warp by the game), and the agent is placed afresh where it
// now is. A shorter move (a push, a script walking it, a body settling in
// the physics step) slides the agent there along the surface, keeping its
// path, as Detour's crowd does with its own displacements.
constexpr float teleport_horizontal = 0.5f;
constexpr float teleport_vertical = 1.0f;
constexpr int max_search_nodes = 2048;
// A destination that moved less than this from the last may keep the path in
// hand, its end slid along the surface.
constexpr float retarget_distance = 1.0f;

std::string point_text(Vec3 p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  return text;
}

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void fill_parameters(const NavigationAgent& agent, dtCrowdAgentParams& p) {
  std::memset(&p, 0, sizeof p);
  p.radius = std::clamp(finite_or(agent.radius, 0.5f), 0.05f, NavigationService::max_agent_radius);
  p.height = std::max(finite_or(agent.height, 2.0f), 0.05f);
  p.maxAcceleration = std::max(finite_or(agent.acceleration, 0.0f), 0.0f);
  p.maxSpeed = std::max(finite_or(agent.speed, 0.0f), 0.0f);
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.separationWeight = 2.0f;
}

float horizontal_distance(const float* a, Vec3 b) { return std::hypot(a[0] - b.x, a[2] - b.z); }

}  // namespace

NavigationService::NavigationService(World& world)
    : world_(world), mesh_(nullptr, dtFreeNavMesh), query_(nullptr, dtFreeNavMeshQuery), crowd_(nullptr, dtFreeCrowd) {
  members_.reserve(max_agents);
}

NavigationService::~NavigationService() = default;

// The mesh ------------------------------------------------------------------------

void NavigationService::ensure_current() {
  if (world_.scene_changes() != loaded_change_) load_mesh();
}

void NavigationService::drop_mesh() {
  for (NavigationAgent* agent : members_) {
    agent->engine.slot = -1;
    agent->engine.asked_ref = 0;  // polygons of this mesh
  }
  crowd_.reset();
  query_.reset();
  mesh_.reset();
  filter_.reset();
  mesh_scene_.clear();
}

void NavigationService::load_mesh() {
  drop_mesh();
  loaded_change_ = world_.scene_changes();
  const std::string& scene = world_.current_scene();
  if (scene.empty()) return;
  const auto path = navmesh_file(world_.content_dir(), scene);
  const std::string remedy = "; agents stay where they are (run: haunted bake " + scene + ")";
  NavMeshBake bake;
  std::string error;
  if (!read_navmesh_file(path, bake, error)) {
    world_.log().write("navigation mesh refused: " + error + remedy);
    return;
  }
  NavGeometryBuilder builder(world_.navigation_settings());
  world_.for_each_object([&](platform::GameObject& o) { builder.add_object(o); });
  if (builder.finish().hash != bake.geometry_hash) {
    world_.log().write("navigation mesh refused: " + path.string() +
                       ": stale, the scene's geometry or navigation settings changed since it was baked" + remedy);
    return;
  }

  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(dtAllocNavMesh(), dtFreeNavMesh);
  auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(bake.data.size()), DT_ALLOC_PERM));
  if (!mesh || data == nullptr) {
    dtFree(data);
    world_.log().write("navigation mesh refused: " + path.string() + ": out of memory" + remedy);
    return;
  }
  std::memcpy(data, bake.data.data(), bake.data.size());
  if (dtStatusFailed(mesh->init(data, static_cast<int>(bake.data.size()), DT_TILE_FREE_DATA))) {
    dtFree(data);  // the mesh takes the data only when it accepts it
    world_.log().write("navigation mesh refused: " + path.string() + ": damaged (Detour does not accept the data)" +
                       remedy);
    return;
  }
  std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query(dtAllocNavMeshQuery(), dtFreeNavMeshQuery);
  std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
  if (!query || !crowd || dtStatusFailed(query->init(mesh.get(), max_search_nodes)) ||
      !crowd->init(max_agents, max_agent_radius, mesh.get())) {
    world_.log().write("navigation mesh refused: " + path.string() + ": out of memory" + remedy);
    return;
  }
  // Avoidance sampling: a medium grade, which keeps one agent's update in
  // the low microseconds while neighbours still pass each other smoothly.
  dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
  avoidance.adaptiveDivs = 7;
  avoidance.adaptiveRings = 2;
  avoidance.adaptiveDepth = 3;
  crowd->setObstacleAvoidanceParams(0, &avoidance);

  mesh_ = std::move(mesh);
  query_ = std::move(query);
  crowd_ = std::move(crowd);
  filter_ = std::make_unique<dtQueryFilter>();
  mesh_scene_ = scene;
  // Agents that outlived the last scene join the new mesh where they stand.
  for (NavigationAgent* agent : members_) place(*agent, agent->transform().position());
}

bool NavigationService::has_mesh() {
  ensure_current();
  return crowd_ != nullptr;
}

bool NavigationService::nearest_on_mesh(Vec3 point, Vec3 half_extents, Vec3& nearest, unsigned int* ref_out) const {
  if (!query_ || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return false;
  dtPolyRef ref = 0;
  float found[3];
  if (dtStatusFailed(query_->findNearestPoly(&point.x, &half_extents.x, filter_.get(), &ref, found)) || ref == 0) {
    return false;
  }
  nearest = Vec3{found[0], found[1], found[2]};
  if (ref_out != nullptr) *ref_out = ref;
  return true;
}

bool NavigationService::destination_on_mesh(NavigationAgent& agent, Vec3 destination, Vec3& nearest,
                                            unsigned int& ref) const {
  auto& e = agent.engine;
  // The mesh stays as it is while it is loaded, so the same point has the same answer.
  if (e.asked_ref != 0 && glm::all(glm::equal(destination, e.asked))) {
    nearest = e.asked_nearest;
    ref = e.asked_ref;
    return true;
  }
  if (!nearest_on_mesh(destination, on_mesh_extents, nearest, &ref)) return false;
  e.asked = destination;
  e.asked_nearest = nearest;
  e.asked_ref = ref;
  return true;
}

bool NavigationService::sample_position(Vec3 point, float max_distance, Vec3& nearest) {
  ensure_current();
  if (!(max_distance >= 0.0f)) return false;
  return nearest_on_mesh(point, Vec3{max_distance, max_distance, max_distance}, nearest);
}

// Agents --------------------------------------------------------------------------

void NavigationService::add_agent(NavigationAgent& agent) {
  if (std::find(members_.begin(), members_.end(), &agent) != members_.end()) return;
  if (members_.size() >= static_cast<std::size_t>(max_agents)) {
    world_.log().write("NavigationAgent on '" + agent.game_object().path() + "': the crowd is full (" +
                       std::to_string(max_agents) + " agents); this one does not move");
    return;
  }
  members_.push_back(&agent);
  agent.engine = {};
  // A destination written in the scene file is not a request: agents walk
  // where the game sends them once they run.
  agent.engine.requested = agent.destination;
  agent.engine.written_velocity = agent.velocity;
  agent.engine.stopped = agent.isStopped;
  ensure_current();  // places the agent too when the mesh is loaded now
  if (crowd_ && agent.engine.slot < 0) place(agent, agent.transform().position());
}

void NavigationService::remove_agent(NavigationAgent& agent) {
  auto it = std::find(members_.begin(), members_.end(), &agent);
  if (it == members_.end()) return;
  unplace(agent);
  members_.erase(it);
}

bool NavigationService::place(NavigationAgent& agent, Vec3 position) {
  auto& e = agent.engine;
  e.written_position = agent.transform().position();
  Vec3 nearest;
  if (!nearest_on_mesh(position, on_mesh_extents, nearest)) {
    if (!e.warned_off_mesh) {
      world_.log().write("NavigationAgent on '" + agent.game_object().path() + "': position " + point_text(position) +
                         " is off the navigation mesh of '" + mesh_scene_ + "'; it does not move");
      e.warned_off_mesh = true;
    }
    return false;
  }
  dtCrowdAgentParams params;
  fill_parameters(agent, params);
  const int slot = crowd_->addAgent(&nearest.x, &params);
  if (slot < 0) {
    world_.log().write("NavigationAgent on '" + agent.game_object().path() +
                       "': the crowd has no room; it does not move");
    return false;
  }
  e.slot = slot;
  e.warned_off_mesh = false;
  e.applied_speed = agent.speed;
  e.applied_acceleration = agent.acceleration;
  e.applied_radius = agent.radius;
  e.applied_height = agent.height;
  return true;
}

void NavigationService::unplace(NavigationAgent& agent) {
  if (agent.engine.slot >= 0 && crowd_) crowd_->removeAgent(agent.engine.slot);
  agent.engine.slot = -1;
}

void NavigationService::request_target(NavigationAgent& agent) {
  auto& e = agent.engine;
  Vec3 nearest;
  unsigned int ref = 0;
  if (e.slot < 0 || !nearest_on_mesh(e.target, on_mesh_extents, nearest, &ref)) return;
  crowd_->requestMoveTarget(e.slot, ref, &nearest.x);
}

bool NavigationService::set_destination(NavigationAgent& agent, Vec3 destination) {
  auto& e = agent.engine;
  e.requested = destination;
  ensure_current();
  if (!crowd_) return false;  // the mesh's refusal already said why
  if (e.slot < 0) {
    // Not on the mesh (the placement said so): walk there once it is.
    e.target = destination;
    e.has_target = true;
    e.arrived = false;
    return false;
  }
  Vec3 nearest;
  unsigned int ref = 0;
  if (!destination_on_mesh(agent, destination, nearest, ref)) {
    if (!e.warned_off_mesh) {
      world_.log().write("NavigationAgent on '" + agent.game_object().path() + "': destination " +
                         point_text(destination) + " is off the navigation mesh of '" + mesh_scene_ +
                         "'; it keeps its path");
      e.warned_off_mesh = true;
    }
    return false;
  }
  e.warned_off_mesh = false;
  // The same point again (a chase standing still, a patrol asked every
  // frame): the path in hand is still the one wanted, and replanning every
  // frame would cost a search per frame.
  const bool same = e.has_target && glm::all(glm::equal(nearest, e.target));
  const bool near = e.has_target && glm::length(nearest - e.target) < retarget_distance;
  e.target = nearest;
  e.has_target = true;
  if (same) return true;
  e.arrived = false;
  if (agent.isStopped) return true;
  // A destination that moved a little (a chased player, one step a frame):
  // slide the end of the path in hand along the surface instead of searching
  // afresh; a search only when the slide ends elsewhere (a wall between).
  dtCrowdAgent* ag = crowd_->getEditableAgent(e.slot);
  if (near && ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->targetReplan &&
      ag->corridor.moveTargetPosition(&nearest.x, query_.get(), filter_.get())) {
    const float* end = ag->corridor.getTarget();
    if (dtVdistSqr(end, &nearest.x) < 1e-4f) {
      ag->targetRef = ag->corridor.getLastPoly();
      dtVcopy(ag->targetPos, end);
      return true;
    }
  }
  crowd_->requestMoveTarget(e.slot, ref, &nearest.x);
  return true;
}

bool NavigationService::warp(NavigationAgent& agent, Vec3 position) {
  ensure_current();
  if (!crowd_) return false;
  unplace(agent);
  agent.engine.has_target = false;
  agent.engine.arrived = false;
  if (!place(agent, position)) return false;
  if (agent.updatePosition) {
    const float* p = crowd_->getAgent(agent.engine.slot)->npos;
    agent.transform().set_position(Vec3{p[0], p[1], p[2]});
    agent.engine.written_position = agent.transform().position();
  }
  return true;
}

void NavigationService::sync_parameters(NavigationAgent& agent) {
  auto& e = agent.engine;
  if (agent.speed == e.applied_speed && agent.acceleration == e.applied_acceleration &&
      agent.radius == e.applied_radius && agent.height == e.applied_height) {
    return;
  }
  if (!e.warned_bad_value && !(std::isfinite(agent.speed) && std::isfinite(agent.acceleration) &&
                               std::isfinite(agent.radius) && std::isfinite(agent.height))) {
    world_.log().write("NavigationAgent on '" + agent.game_object().path() +
                       "': speed, acceleration, radius or height is not a number; 0 (or the default size) is used");
    e.warned_bad_value = true;
  }
  dtCrowdAgentParams params;
  fill_parameters(agent, params);
  crowd_->updateAgentParameters(e.slot, &params);
  e.applied_speed = agent.speed;
  e.applied_acceleration = agent.acceleration;
  e.applied_radius = agent.radius;
  e.applied_height = agent.height;
}

// The frame -------------------------------------------------------------------------

void NavigationService::update(float dt) {
  // A scene that ships a mesh has it loaded in its first frame, before any
  // agent starts to walk (the enemy joins at the handover to play, and
  // reading the mesh then would stall that frame).
  if (world_.scene_changes() != opened_change_) {
    opened_change_ = world_.scene_changes();
    std::error_code ec;
    if (members_.empty() && !world_.current_scene().empty() &&
        std::filesystem::exists(navmesh_file(world_.content_dir(), world_.current_scene()), ec)) {
      ensure_current();
    }
  }
  if (members_.empty()) return;
  ensure_current();
  if (!crowd_ || !(dt > 0.0f)) return;

  // What the game changed since the last update.
  for (NavigationAgent* agent : members_) {
    auto& e = agent->engine;
    const Vec3 position = agent->transform().position();
    const Vec3 shift = position - e.written_position;
    const bool moved = std::hypot(shift.x, shift.z) >= teleport_horizontal || std::abs(shift.y) >= teleport_vertical;
    if (e.slot < 0) {
      // Off the mesh: try again only once something has moved it.
      if (glm::length(shift) <= 1e-3f || !place(*agent, position)) continue;
      if (e.has_target && !e.arrived) request_target(*agent);
    } else if (agent->updatePosition && glm::length(shift) > 1e-4f) {
      dtCrowdAgent* ag = crowd_->getEditableAgent(e.slot);
      bool slid = false;
      if (!moved && ag->corridor.movePosition(&position.x, query_.get(), filter_.get())) {
        const float* at = ag->corridor.getPos();
        slid = std::hypot(at[0] - position.x, at[2] - position.z) < 0.01f;
        if (slid) dtVcopy(ag->npos, at);
      }
      if (!slid) {
        // Too far, or not reachable along the surface (through a wall): anew.
        unplace(*agent);
        if (!place(*agent, position)) continue;
        if (e.has_target && !e.arrived && !agent->isStopped) request_target(*agent);
      }
    }
    sync_parameters(*agent);
    if (agent->destination != e.requested) set_destination(*agent, agent->destination);
    if (agent->isStopped != e.stopped) {
      e.stopped = agent->isStopped;
      if (e.stopped) {
        const float zero[3] = {0, 0, 0};
        crowd_->requestMoveVelocity(e.slot, zero);
      } else if (e.has_target && !e.arrived) {
        request_target(*agent);
      } else {
        crowd_->resetMoveTarget(e.slot);
      }
    }
    if (agent->velocity != e.written_velocity && !finite(agent->velocity)) {
      if (!e.warned_bad_value) {
        world_.log().write("NavigationAgent on '" + agent->game_object().path() +
                           "': velocity is not a number; it is left as it was");
        e.warned_bad_value = true;
      }
    } else if (agent->velocity != e.written_velocity) {
      dtCrowdAgent* ag = crowd_->getEditableAgent(e.slot);
      ag->vel[0] = agent->velocity.x;
      ag->vel[1] = agent->velocity.y;
      ag->vel[2] = agent->velocity.z;
    }
  }

  crowd_->update(dt, nullptr);

  for (NavigationAgent* agent : members_) {
    auto& e = agent->engine;
    if (e.slot < 0) continue;
    const dtCrowdAgent* ag = crowd_->getAgent(e.slot);
    agent->velocity = Vec3{ag->vel[0], ag->vel[1], ag->vel[2]};
    agent->desiredVelocity = Vec3{ag->nvel[0], ag->nvel[1], ag->nvel[2]};
    e.written_velocity = agent->velocity;
    if (e.has_target && !e.arrived &&
        horizontal_distance(ag->npos, e.target) <= std::max(agent->stoppingDistance, arrival_distance)) {
      e.arrived = true;
      // Short of the point itself: let go of it, so that the agent comes to
      // rest here instead of walking on to the end of the path.
      if (agent->stoppingDistance > arrival_distance) crowd_->resetMoveTarget(e.slot);
    }
    platform::Transform& t = agent->transform();
    if (agent->updatePosition) {
      t.set_position(Vec3{ag->npos[0], ag->npos[1], ag->npos[2]});
      e.written_position = t.position();
    }
    if (agent->updateRotation && ag->vel[0] * ag->vel[0] + ag->vel[2] * ag->vel[2] > 1e-6f) {
      t.set_rotation(platform::turn_toward(t.rotation(), agent->velocity, agent->angularSpeed * dt));
    }
  }
}

}  // namespace runtime
