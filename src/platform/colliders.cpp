/*
 * Ties collider shapes to the physics world: a collider joins it when it starts running and leaves
 * when it stops. The describe functions register each shape's fields, with the shared ones coming
 * from describe_common().
 */
#include "platform/colliders.h"

#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

Rigidbody* Collider::attached_rigidbody() const { return game_object().get_component_in_parent<Rigidbody>(); }

void Collider::on_enable() {
  // The physics service may be absent; the collider then still runs as a component but is not
  // added to any world.
  if (Physics* p = services().physics) p->add(*this);
}

void Collider::on_disable() {
  if (Physics* p = services().physics) p->remove(*this);
}

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
  c.summary("A box-shaped collider, solid or a trigger volume");
  describe_common(c);
  c.field("size", &BoxCollider::size);
}

void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
  c.summary("A sphere-shaped collider, solid or a trigger volume");
  describe_common(c);
  c.field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
  c.summary("A capsule-shaped collider along the object's Y axis, solid or a trigger volume");
  describe_common(c);
  c.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}

}  // namespace platform
