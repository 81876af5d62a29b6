#include "platform/colliders.h"

#include "platform/registry.h"

namespace platform {

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
  describe_common(c);
  c.field("size", &BoxCollider::size);
}

void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
  describe_common(c);
  c.field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
  describe_common(c);
  c.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}

}  // namespace platform
