#pragma once
// The enemy (and, carrying the same component switched off, each doll: its
// `AIDeath` marks a defeated one). A four-state machine stepped once per frame
// by its routine after a 5-second start delay: PATROL walks the level's
// waypoints, CHASE runs at its target, ATTACK pins the player and turns the
// death camera toward the enemy, INVESTIGATE stands facing where the player
// came close. Sight is three rays from the eye point at every physics step;
// the trigger sphere on the enemy's own object starts and ends investigations.

#include <vector>

#include "platform/animator.h"
#include "platform/character_mover.h"
#include "platform/colliders.h"
#include "platform/navigation_agent.h"
#include "platform/registry.h"
#include "platform/widgets.h"

namespace game {

class EnemySightNew : public platform::Component {
 public:
  enum states { PATROL = 0, CHASE = 1, ATTACK = 2, INVESTIGATE = 3 };

  /// The eye point's height above the origin, set at every activation
  /// whatever the scene says: the house is built so that this height meets
  /// the player's body and walls and doors stand above it.
  static constexpr float eyeHeight = 7.51f;
  /// A patrol moves on to the next waypoint once this close to the current one.
  static constexpr float waypointReach = 10.0f;

  float fieldOfView = 360.0f;                         // inert
  bool playerInSight = false;                         // cleared when the player leaves the sphere; nothing reads it
  platform::Ref<platform::NavigationAgent> agent;     // its own, taken at activation
  platform::Ref<platform::CharacterMover> character;  // its own, taken at activation
  platform::Ref<platform::SphereCollider> col;        // inert (the sphere on its object is the volume)
  platform::Ref<platform::Animator> anim;             // its own, taken at activation
  platform::Ref<platform::GameObject> mainCamera;     // inert
  /// Entry i: the enemy's spawn entry of level i; its children, in order, are
  /// the waypoints of level i, child 0 also the spawn position.
  std::vector<platform::Ref<platform::GameObject>> butcherSpawnPoints;
  states state = PATROL;
  // Scene field "alive": the stepping routine goes on while it holds. The C++
  // name avoids hiding Object::alive().
  bool aliveFlag = false;
  /// The slots are the scene's; every activation refills them from the level's spawn entry.
  std::vector<platform::Ref<platform::GameObject>> waypoints;
  float patrolSpeed = 0.5f;
  float chaseSpeed = 20.0f;
  /// What CHASE and ATTACK pursue: the player once seen; cleared when it leaves the sphere.
  platform::Ref<platform::GameObject> target;
  float attackDistance = 2.5f;                           // a sighting this close or closer means ATTACK
  platform::Ref<platform::GameObject> player;            // GameManager's player, taken at activation
  platform::Ref<platform::Collider> playercol;           // inert
  platform::Ref<platform::Camera> mycam;                 // inert
  platform::Vec3 investigateSpot{0, 0, 0};               // where the player stood on entering the sphere
  float timer = 0.0f;                                    // scaled seconds investigated since the last completed one
  float investigateWait = 10.0f;                         // seconds an investigation lasts
  float heightMultiplier = eyeHeight;                    // eye height above the origin; reset at every activation
  float sightDistance = 60.0f;                           // length of each sight ray
  platform::Ref<platform::GameObject> hideParticles;     // inert
  platform::Ref<platform::GameObject> destroyParticles;  // switched on by the hammer's defeat
  bool AIDeath = false;                                  // this enemy or doll has been defeated

  // The state steps, one per frame from the routine; the timer also runs one
  // chase step directly once it has set `target`.
  void onPatrol();
  void onChase();
  void onAttack();
  void onInvestigate();

  void on_enable() override;
  void on_physics_step() override;
  void on_trigger_enter(platform::Collider& other) override;
  void on_trigger_exit(platform::Collider& other) override;

  /// The waypoint being walked to (read by tests and the tour).
  int way_point_index() const { return wayPointInd; }

  static void describe(platform::ClassBuilder<EnemySightNew>& c);

 private:
  platform::Routine FSM();
  /// Takes the animator, agent and mover from the enemy's own object.
  void take_parts();
  /// The three sight rays; true when one's first hit carries the player's tag.
  bool sees_player(platform::Vec3 eye) const;

  int wayPointInd = 0;
};

}  // namespace game
