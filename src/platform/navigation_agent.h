#pragma once
// An agent that walks the current scene's navigation mesh, one of a crowd
// that steers around each other.
//
// The game steers it through its fields: a new `destination` (or
// set_destination), `speed`, `acceleration`, `isStopped` or `velocity` takes
// effect at the next navigation update, once per frame. The update writes
// back `velocity` and `desiredVelocity` and, when `updatePosition` and
// `updateRotation` say so, the object's position and rotation. Moving the
// object by other means (a teleport) while `updatePosition` is on puts the
// agent where the object now is.

#include "platform/component.h"
#include "platform/math.h"

namespace platform {

template <class T>
class ClassBuilder;

class NavigationAgent : public Component {
 public:
  Vec3 destination{0, 0, 0};      // world position the agent walks to (set_destination checks it)
  float speed = 3.5f;             // top speed, units/s [Limit: >= 0]
  float acceleration = 8.0f;      // units/s² [Limit: >= 0]
  float angularSpeed = 120.0f;    // turning rate while `updateRotation` is on, degrees/s [Limit: >= 0]
  float stoppingDistance = 0.0f;  // stops this far (horizontally) from the destination [Limit: >= 0]
  float radius = 0.5f;            // for avoidance, units [Limit: > 0, at most 2]
  float height = 2.0f;            // units [Limit: > 0]
  bool isStopped = false;         // holds the agent where it is, keeping its destination
  bool updatePosition = true;     // the agent moves its object
  bool updateRotation = true;     // the agent turns its object toward its motion
  Vec3 velocity{0, 0, 0};         // current velocity; written by the update, a write overrides it once
  Vec3 desiredVelocity{0, 0, 0};  // the velocity it steers for, avoidance included; read only

  /// Sets `destination` and plans the path now. False (one log line until
  /// the next success) when it is off the mesh; the agent keeps its old path.
  bool set_destination(Vec3 target);
  /// Puts the agent at `position` (on the mesh), without a path.
  bool warp(Vec3 position);
  /// Whether the agent has a destination it has not reached (within
  /// `stoppingDistance`, or where the mesh ends nearest to it).
  bool has_path() const { return engine.has_target && !engine.arrived; }

  void on_enable() override;
  void on_disable() override;

  static void describe(ClassBuilder<NavigationAgent>& c);

  /// Kept by the navigation facility; the game does not touch it.
  struct EngineState {
    int slot = -1;                   // crowd slot, -1 while not in the crowd
    bool has_target = false;         // a destination was accepted
    bool arrived = false;            // within stoppingDistance of it (or at the mesh's end)
    bool stopped = false;            // `isStopped` as last applied
    bool warned_off_mesh = false;    // the off-mesh line was logged since the last success
    bool warned_bad_value = false;   // a field that is not a number was logged
    Vec3 requested{0, 0, 0};         // `destination` as last applied
    Vec3 target{0, 0, 0};            // the mesh point the agent walks to
    Vec3 written_position{0, 0, 0};  // the object's position as the update last left it
    Vec3 written_velocity{0, 0, 0};  // `velocity` as the update last left it
    float applied_speed = -1.0f;     // crowd parameters as last applied
    float applied_acceleration = -1.0f;
    float applied_radius = -1.0f;
    float applied_height = -1.0f;
    Vec3 asked{0, 0, 0};          // the last destination found on the mesh, and where: the same
    Vec3 asked_nearest{0, 0, 0};  // destination asked again (a patrol's waypoint, every frame) is
    unsigned int asked_ref = 0;   // answered from here; 0 while none is known for this mesh
  } engine;
};

}  // namespace platform
