#pragma once
// The tween service: eased moves and turns of scene objects over time.
//
//   tweens().move_local_y(hazard, -0.2f, 1.0f)
//       .set_speed(5.0f).set_ease(Ease::in_out_exponential).set_loop_ping_pong();
//
// A tween reads its start value when it initialises, in the first tween
// update after it was made (so settings made right after creation apply).
// Tweens count scaled time, are updated once a frame before the late steps,
// and end with their object.

#include <cstdint>

#include "platform/game_object.h"
#include "platform/math.h"

namespace platform {

enum class Ease {
  linear,  // the default
  in_out_exponential,
  in_out_back,
};

/// The eased fraction of `t` (0..1; in-out back overshoots below 0 and above 1).
float ease(Ease e, float t);

class TweenService;

/// A handle on a tween; settings on a tween that has ended change nothing.
class Tween {
 public:
  Tween() = default;
  Tween(TweenService* service, std::uint64_t id) : service_(service), id_(id) {}

  /// Units (or degrees) per second: when the tween initialises its duration
  /// becomes the distance it travels divided by this speed [Limit: > 0].
  Tween& set_speed(float speed);
  Tween& set_ease(Ease e);
  /// Back and forth between start and end, each way taking the duration;
  /// `round_trips` <= 0 loops for good.
  Tween& set_loop_ping_pong(int round_trips = -1);
  bool active() const;
  std::uint64_t id() const { return id_; }

 private:
  TweenService* service_ = nullptr;
  std::uint64_t id_ = 0;
};

class TweenService {
 public:
  virtual ~TweenService() = default;
  /// Moves the object's local Y (or Z) to `to` over `duration` seconds.
  virtual Tween move_local_y(GameObject& target, float to, float duration) = 0;
  virtual Tween move_local_z(GameObject& target, float to, float duration) = 0;
  /// Turns the object about `axis` (in its own space) by `degrees` over
  /// `duration` seconds, on top of whatever else turns it.
  virtual Tween rotate_around(GameObject& target, Vec3 axis, float degrees, float duration) = 0;
  /// Ends every tween of `target`.
  virtual void cancel(GameObject& target) = 0;
  /// Running tweens.
  virtual std::size_t count() const = 0;

  // Through Tween handles.
  virtual bool is_active(std::uint64_t id) const = 0;
  virtual void set_speed(std::uint64_t id, float speed) = 0;
  virtual void set_ease(std::uint64_t id, Ease e) = 0;
  virtual void set_loop_ping_pong(std::uint64_t id, int round_trips) = 0;
};

}  // namespace platform
