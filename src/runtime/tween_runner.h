#pragma once
// The reference engine's tween service: a flat list of tweens, updated once a
// frame with the scaled frame time. Making a tween may allocate (the list
// grows); updating never does.

#include <cstdint>
#include <vector>

#include "platform/ref.h"
#include "platform/tweens.h"

namespace runtime {

class TweenRunner final : public platform::TweenService {
 public:
  TweenRunner() { tweens_.reserve(32); }

  platform::Tween move_local_y(platform::GameObject& target, float to, float duration) override;
  platform::Tween move_local_z(platform::GameObject& target, float to, float duration) override;
  platform::Tween rotate_around(platform::GameObject& target, platform::Vec3 axis, float degrees,
                                float duration) override;
  void cancel(platform::GameObject& target) override;
  std::size_t count() const override;

  bool is_active(std::uint64_t id) const override;
  void set_speed(std::uint64_t id, float speed) override;
  void set_ease(std::uint64_t id, platform::Ease e) override;
  void set_loop_ping_pong(std::uint64_t id, int round_trips) override;

  /// Advances every tween by `dt` scaled seconds; drops the ended ones and
  /// those whose object is gone.
  void update(float dt);

 private:
  enum class Kind { move_y, move_z, rotate };
  struct Entry {
    std::uint64_t id = 0;
    Kind kind = Kind::move_y;
    platform::Ref<platform::GameObject> target;
    float to = 0.0f;  // moves: the end value; turns: the angle
    platform::Vec3 axis{0, 1, 0};
    float duration = 0.0f;
    float speed = 0.0f;  // > 0: replaces the duration at initialisation
    platform::Ease ease = platform::Ease::linear;
    int round_trips = 0;  // 0: one way; < 0: ping-pong for good
    bool initialised = false;
    bool done = false;
    float from = 0.0f;     // moves: the start value
    float applied = 0.0f;  // turns: the eased fraction already applied
    double elapsed = 0.0;  // seconds
  };

  platform::Tween add(Entry entry);
  Entry* find(std::uint64_t id);
  const Entry* find(std::uint64_t id) const;
  static void advance(Entry& e, platform::GameObject& target, float dt);

  std::vector<Entry> tweens_;
  std::uint64_t next_id_ = 1;
};

}  // namespace runtime
