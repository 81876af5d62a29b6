#pragma once
// A physics stand-in for the gaze's decision table: the ray "meets" the
// object the test aims it at, at the distance the test gives, and only within
// the cast's length. It records the last cast so the test can check where it
// came from and how far it reached. Installed for the fixture's lifetime.

#include <vector>

#include "platform/physics.h"
#include "platform/services.h"

namespace player_test {

class ScriptedPhysics final : public platform::Physics {
 public:
  ScriptedPhysics() : previous_(platform::services()) {
    platform::Services s = previous_;
    s.physics = this;
    platform::install_services(s);
  }
  ~ScriptedPhysics() override {
    platform::Services s = platform::services();
    if (s.physics == this) {
      s.physics = previous_.physics;
      platform::install_services(s);
    }
  }
  ScriptedPhysics(const ScriptedPhysics&) = delete;
  ScriptedPhysics& operator=(const ScriptedPhysics&) = delete;

  /// The ray meets `object` at `distance` (nullptr: open space).
  void aim(platform::GameObject* object, float distance = 2.0f) {
    target_ = object;
    distance_ = distance;
  }

  bool raycast(platform::Vec3 origin, platform::Vec3 direction, float max_distance, platform::RaycastHit* hit,
               platform::LayerMask) override {
    last_origin = origin;
    last_direction = direction;
    last_length = max_distance;
    ++casts;
    if (target_ == nullptr || distance_ > max_distance) return false;
    if (hit != nullptr) {
      *hit = {};
      hit->object = target_;
      hit->distance = distance_;
    }
    return true;
  }
  bool sphere_cast(platform::Vec3, float, platform::Vec3, float, platform::RaycastHit*, platform::LayerMask,
                   const platform::Rigidbody*) override {
    return false;
  }
  void sync_transforms() override {}
  platform::Vec3 gravity() const override { return {0, -9.81f, 0}; }
  void set_gravity(platform::Vec3) override {}
  void add(platform::Collider&) override {}
  void remove(platform::Collider&) override {}
  void add(platform::Rigidbody&) override {}
  void remove(platform::Rigidbody&) override {}

  platform::Vec3 last_origin{0, 0, 0};
  platform::Vec3 last_direction{0, 0, 0};
  float last_length = 0.0f;
  int casts = 0;

 private:
  platform::Services previous_;
  platform::GameObject* target_ = nullptr;
  float distance_ = 0.0f;
};

}  // namespace player_test
