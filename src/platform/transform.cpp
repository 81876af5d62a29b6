#include "platform/transform.h"

#include "platform/game_object.h"

namespace platform {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p != nullptr ? &p->transform() : nullptr;
}

std::size_t Transform::child_count() const { return owner_->child_count(); }

Transform& Transform::child(std::ptrdiff_t index) const { return owner_->child(index).transform(); }

Vec3 Transform::position() const {
  const Transform* p = parent();
  if (p == nullptr) return local_position_;
  return p->position() + rotate(p->rotation(), local_position_);
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  if (p == nullptr) return local_rotation_;
  return p->rotation() * local_rotation_;
}

void Transform::set_position(Vec3 world) {
  const Transform* p = parent();
  if (p == nullptr) {
    local_position_ = world;
    return;
  }
  local_position_ = rotate(glm::inverse(p->rotation()), world - p->position());
}

void Transform::set_rotation(Quat world) {
  const Transform* p = parent();
  local_rotation_ = p == nullptr ? world : glm::inverse(p->rotation()) * world;
}

void Transform::look_at(Vec3 target, Vec3 world_up) {
  set_rotation(look_rotation(target - position(), world_up, rotation()));
}

}  // namespace platform
