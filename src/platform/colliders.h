#pragma once
// Collider shapes as scene data. The physics facility builds its collision
// objects from these; the navigation baker reads the solid static ones as the
// level's walkable and blocking geometry. Sizes are in the object's local
// space, before the object's scale.
//
// When the physics facility reads them: at every step for a sphere's radius
// and for every field of a collider on a body or one the game has moved; a
// static collider that has never moved (a wall, a spot) is read when it starts
// running and again only when its object moves, so that the level's thousands
// of them cost nothing per step. Its layer is followed whenever it changes.

#include "platform/component.h"
#include "platform/math.h"

namespace platform {

template <class T>
class ClassBuilder;
class Rigidbody;

/// What every collider shape has: trigger or solid, and an offset.
class Collider : public Component {
 public:
  bool isTrigger = false;  // a trigger volume reports overlaps and does not block bodies
  Vec3 center{0, 0, 0};    // offset from the object's origin, local units

  /// The body that owns this collider: the nearest one on its object or up
  /// the parent chain, or nullptr (a static collider).
  Rigidbody* attached_rigidbody() const;

  // Engine side: the physics facility's index of this collider while it is
  // part of its world (-1 when it is not), so that switching a collider on
  // needs no lookup table that grows.
  int physics_slot() const { return physics_slot_; }
  void set_physics_slot(int slot) { physics_slot_ = slot; }

 protected:
  // A running collider is part of the physics world.
  void on_enable() override;
  void on_disable() override;

  /// Registers the shared fields on a shape's class builder.
  template <class Shape>
  static void describe_common(ClassBuilder<Shape>& c) {
    c.field("isTrigger", static_cast<bool Shape::*>(&Collider::isTrigger))
        .field("center", static_cast<Vec3 Shape::*>(&Collider::center));
  }

 private:
  int physics_slot_ = -1;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};  // full extents, local units [Limit: > 0 each]
  static void describe(ClassBuilder<BoxCollider>& c);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // local units [Limit: > 0]; may change at run time
  static void describe(ClassBuilder<SphereCollider>& c);
};

/// A capsule standing along the object's Y axis.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  // local units [Limit: > 0]
  float height = 2.0f;  // total height, caps included [Limit: >= 2 * radius]
  static void describe(ClassBuilder<CapsuleCollider>& c);
};

}  // namespace platform
