#pragma once
// Position and rotation of a scene object, local to its parent.

#include <cstddef>

#include "platform/math.h"

namespace platform {

class GameObject;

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
  void set_local_position(Vec3 p) { local_position_ = p; }
  void set_local_rotation(Quat r) { local_rotation_ = r; }

  Vec3 position() const;
  Quat rotation() const;
  void set_position(Vec3 world);
  void set_rotation(Quat world);

  Vec3 forward() const { return rotate(rotation(), axis::forward); }
  Vec3 right() const { return rotate(rotation(), axis::right); }
  Vec3 up() const { return rotate(rotation(), axis::up); }
  /// Turns so that forward points at `target`.
  void look_at(Vec3 target, Vec3 world_up = axis::up);

 private:
  friend class GameObject;
  GameObject* owner_;
  Vec3 local_position_{0, 0, 0};
  Quat local_rotation_{1, 0, 0, 0};
};

}  // namespace platform
