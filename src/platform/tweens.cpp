/*
 * Computes easing fractions and forwards Tween handle calls to the service by id. A default-made
 * handle has no service, so its setters do nothing and it reports inactive.
 */
#include "platform/tweens.h"

#include <cmath>

namespace platform {

float ease(Ease e, float t) {
  switch (e) {
    case Ease::linear:
      return t;
    case Ease::in_out_exponential:
      // The exponential only nears its ends: at t = 0 it would give 0.5 * 2^-10, not 0.
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      // The halves meet at 0.5; t = 0.25 gives 0.5 * 2^-5 = 0.015625.
      return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f) : 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
    case Ease::in_out_back: {
      constexpr float s = 1.70158f * 1.525f;
      const float u = 2.0f * t;
      if (u < 1.0f) return 0.5f * (u * u * ((s + 1.0f) * u - s));
      const float v = u - 2.0f;
      return 0.5f * (v * v * ((s + 1.0f) * v + s) + 2.0f);
    }
  }
  return t;
}

Tween& Tween::set_speed(float speed) {
  if (service_ != nullptr) service_->set_speed(id_, speed);
  return *this;
}
Tween& Tween::set_ease(Ease e) {
  if (service_ != nullptr) service_->set_ease(id_, e);
  return *this;
}
Tween& Tween::set_loop_ping_pong(int round_trips) {
  if (service_ != nullptr) service_->set_loop_ping_pong(id_, round_trips);
  return *this;
}
bool Tween::active() const { return service_ != nullptr && service_->is_active(id_); }

}  // namespace platform
