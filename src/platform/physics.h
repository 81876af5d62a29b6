#pragma once
// Physics as the game sees it: ray casts against the colliders of the running
// scenes, object layers, rigid bodies (rigidbody.h), collider shapes
// (colliders.h), and trigger reports (Component::on_trigger_enter / exit).
//
// Semantics the game relies on:
// - A ray cast returns the first collider it meets within its length. It skips
//   colliders on layers outside its mask (by default every layer except
//   "IgnoreRaycast") and colliders whose volume holds the ray's origin. Trigger
//   volumes are hit like solid colliders, so content puts the volumes that
//   must not block rays on "IgnoreRaycast".
// - The hit object is the object that owns the hit collider's rigid body, or
//   the collider's own object where no body owns it.
// - Casts see colliders where the last physics step left them, plus colliders
//   switched on since; sync_transforms() brings in transforms set in between.
// - Trigger reports: after each physics step, every running component of both
//   objects gets on_trigger_enter / on_trigger_exit naming the other collider;
//   on_trigger_exit also comes, at once, when either collider stops running
//   (switched off, its object deactivated, destroyed, its scene replaced).

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/colliders.h"
#include "platform/math.h"
#include "platform/rigidbody.h"

namespace platform {

/// The layer every ray cast skips unless its mask names it.
inline constexpr std::string_view ignore_raycast_layer = "IgnoreRaycast";

/// Index 0..31 of a layer name. Names get their index on first use; "Default"
/// is 0 and "IgnoreRaycast" 2. A name beyond the 32nd is logged and shares
/// index 31.
int layer_index(std::string_view name);

/// A set of layers, one bit per layer index.
struct LayerMask {
  std::uint32_t bits = ~0u;

  static LayerMask everything() { return {~0u}; }
  static LayerMask nothing() { return {0u}; }
  /// Every layer but "IgnoreRaycast": what a cast hits unless told otherwise.
  static LayerMask default_raycast();
  static LayerMask of(std::initializer_list<std::string_view> names);

  bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer & 1u) != 0; }
  LayerMask with(std::string_view name) const { return {bits | 1u << layer_index(name)}; }
  LayerMask without(std::string_view name) const { return {bits & ~(1u << layer_index(name))}; }
  friend bool operator==(LayerMask, LayerMask) = default;
};

/// Whether a cast stops at trigger volumes (the default, as the game's rays
/// expect) or passes through them (a ground probe).
enum class TriggerHits { hit, ignore };

/// What a cast hit. The pointers stay valid until the end of the frame.
struct RaycastHit {
  Collider* collider = nullptr;    // the collider met first
  Rigidbody* rigidbody = nullptr;  // the body that owns it, or nullptr
  GameObject* object = nullptr;    // the body's object, else the collider's own object
  Vec3 point{0, 0, 0};             // world position of the hit
  Vec3 normal{0, 0, 0};            // surface normal at the hit, unit length
  float distance = 0.0f;           // from the cast's origin along its direction
};

class Physics {
 public:
  virtual ~Physics() = default;

  /// Casts a ray from `origin` along `direction` (any length but zero) up to
  /// `max_distance`. Returns whether it hit; fills `hit` when given. A zero or
  /// non-finite direction, origin or distance hits nothing.
  virtual bool raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit* hit = nullptr,
                       LayerMask mask = LayerMask::default_raycast(), TriggerHits triggers = TriggerHits::hit) = 0;

  /// Sweeps a sphere of `radius` like a ray (a ground probe, a fat gaze).
  /// Colliders owned by `ignore` are skipped (the caster's own body). What the
  /// sphere already overlaps where it starts need not be reported: start
  /// probes clear of surfaces.
  virtual bool sphere_cast(Vec3 origin, float radius, Vec3 direction, float max_distance, RaycastHit* hit = nullptr,
                           LayerMask mask = LayerMask::default_raycast(), const Rigidbody* ignore = nullptr,
                           TriggerHits triggers = TriggerHits::hit) = 0;

  /// Brings transforms the game set since the last physics step into the casts.
  virtual void sync_transforms() = 0;

  /// Gravity, units/s²; (0, -9.81, 0) unless set.
  virtual Vec3 gravity() const = 0;
  virtual void set_gravity(Vec3 gravity) = 0;

  // Engine side: colliders and bodies announce themselves while they run.
  virtual void add(Collider& collider) = 0;
  virtual void remove(Collider& collider) = 0;
  virtual void add(Rigidbody& body) = 0;
  virtual void remove(Rigidbody& body) = 0;
};

}  // namespace platform
