#pragma once
// Position and rotation of a scene object, local to its parent.
//
// The world position and rotation are cached: a read of an unchanged
// transform is a load. A write (or a move to another parent) marks the
// transform and its subtree stale; a read of a stale one recomputes it from
// its parent's (cleaning the chain above it on the way).
//
// A transform may have one watcher (the physics facility, for the colliders
// on its object), told when the transform goes stale, so that what never
// moves is never looked at again.

#include <cstddef>

#include "platform/math.h"

namespace platform {

class GameObject;

/// Told when a watched transform's world pose may have changed (a write to it
/// or above it, a move to another parent) or its object's layer changed.
class TransformWatcher {
 public:
  virtual void transform_changed(int cookie) = 0;

 protected:
  ~TransformWatcher() = default;
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& game_object() const { return *owner_; }
  Transform* parent() const;
  std::size_t child_count() const;
  /// Child `index` in order; MissingReference when out of range.
  Transform& child(std::ptrdiff_t index) const;

  Vec3 local_position() const { return local_position_; }
  Quat local_rotation() const { return local_rotation_; }
  void set_local_position(Vec3 p) {
    local_position_ = p;
    mark_stale();
  }
  void set_local_rotation(Quat r) {
    local_rotation_ = r;
    mark_stale();
  }

  Vec3 position() const {
    if (stale_) refresh();
    return world_position_;
  }
  Quat rotation() const {
    if (stale_) refresh();
    return world_rotation_;
  }
  void set_position(Vec3 world);
  void set_rotation(Quat world);

  Vec3 forward() const { return rotate(rotation(), axis::forward); }
  Vec3 right() const { return rotate(rotation(), axis::right); }
  Vec3 up() const { return rotate(rotation(), axis::up); }
  /// Turns so that forward points at `target`.
  void look_at(Vec3 target, Vec3 world_up = axis::up);

  // Engine side: the watcher told of changes with `cookie` (nullptr: none).
  // The read that follows a report cleans the transform, so each later write
  // reports again.
  void watch(TransformWatcher* watcher, int cookie) {
    watcher_ = watcher;
    watch_cookie_ = cookie;
  }
  /// The cookie of the watcher, -1 when there is none.
  int watch_cookie() const { return watcher_ != nullptr ? watch_cookie_ : -1; }

 private:
  friend class GameObject;
  /// Marks this transform and its subtree stale. A stale transform's subtree
  /// is stale too, so the walk stops at the first stale one.
  void mark_stale();
  void refresh() const;
  void tell_watcher() {
    if (watcher_ != nullptr) watcher_->transform_changed(watch_cookie_);
  }

  GameObject* owner_;
  Vec3 local_position_{0, 0, 0};
  Quat local_rotation_{1, 0, 0, 0};
  mutable Vec3 world_position_{0, 0, 0};
  mutable Quat world_rotation_{1, 0, 0, 0};
  mutable bool stale_ = true;
  TransformWatcher* watcher_ = nullptr;
  int watch_cookie_ = -1;
};

}  // namespace platform
