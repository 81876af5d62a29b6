/*
 * Derives world poses from the owner's parent chain and turns world-space writes into local ones.
 * Setters store only the local pose and mark the subtree stale; the next world read runs
 * refresh(), which recurses upward through the parent's own reads.
 */
#include "platform/transform.h"

#include "platform/game_object.h"

namespace platform {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p != nullptr ? &p->transform() : nullptr;
}

std::size_t Transform::child_count() const { return owner_->child_count(); }

Transform& Transform::child(std::ptrdiff_t index) const { return owner_->child(index).transform(); }

void Transform::refresh() const {
  const Transform* p = parent();
  if (p == nullptr) {
    world_position_ = local_position_;
    world_rotation_ = local_rotation_;
  } else {
    // The parent's rotation turns the offset before its position is added: local (1, 0, 0) under a
    // parent at (5, 0, 0) turned 180 degrees about Y lands at (4, 0, 0).
    world_position_ = p->position() + rotate(p->rotation(), local_position_);
    world_rotation_ = p->rotation() * local_rotation_;
  }
  stale_ = false;
}

void Transform::mark_stale() {
  if (stale_) return;
  // Set before the watcher is told, so a pose read inside the callback recomputes instead of
  // returning the old cache.
  stale_ = true;
  tell_watcher();
  for (const auto& child : owner_->children_) child->transform_.mark_stale();
}

void Transform::set_position(Vec3 world) {
  const Transform* p = parent();
  // Undoes refresh() in reverse order: subtract the parent's position, then its rotation.
  set_local_position(p == nullptr ? world : rotate(glm::inverse(p->rotation()), world - p->position()));
}

void Transform::set_rotation(Quat world) {
  const Transform* p = parent();
  set_local_rotation(p == nullptr ? world : glm::inverse(p->rotation()) * world);
}

void Transform::look_at(Vec3 target, Vec3 world_up) {
  set_rotation(look_rotation(target - position(), world_up, rotation()));
}

}  // namespace platform
