#include "runtime/tween_runner.h"

#include <algorithm>
#include <cmath>

#include "platform/services.h"
#include "platform/transform.h"

namespace runtime {

using platform::GameObject;
using platform::Tween;

Tween TweenRunner::move_local_y(GameObject& target, float to, float duration) {
  Entry e;
  e.kind = Kind::move_y;
  e.target = &target;
  e.to = to;
  e.duration = duration;
  return add(e);
}

Tween TweenRunner::move_local_z(GameObject& target, float to, float duration) {
  Entry e;
  e.kind = Kind::move_z;
  e.target = &target;
  e.to = to;
  e.duration = duration;
  return add(e);
}

Tween TweenRunner::rotate_around(GameObject& target, platform::Vec3 axis, float degrees, float duration) {
  Entry e;
  e.kind = Kind::rotate;
  e.target = &target;
  e.to = degrees;
  e.axis = axis;
  e.duration = duration;
  return add(e);
}

Tween TweenRunner::add(Entry entry) {
  // A NaN end or axis would spread into the object's transform for good.
  const float axis_length = glm::length(entry.axis);
  if (!std::isfinite(entry.to) || !std::isfinite(axis_length) || axis_length <= 0.0f) {
    GameObject* target = entry.target.get();
    platform::log("tween on '" + (target != nullptr ? target->path() : std::string("none")) +
                  "' refused: its end value or axis is not a finite number (or the axis is zero)");
    return Tween();
  }
  entry.id = next_id_++;
  // A NaN or negative duration would never end or divide into NaN: it ends at once.
  if (!(entry.duration > 0.0f)) entry.duration = 0.0f;
  tweens_.push_back(entry);
  return Tween(this, entry.id);
}

TweenRunner::Entry* TweenRunner::find(std::uint64_t id) {
  for (auto& e : tweens_) {
    if (e.id == id && !e.done) return &e;
  }
  return nullptr;
}

const TweenRunner::Entry* TweenRunner::find(std::uint64_t id) const { return const_cast<TweenRunner*>(this)->find(id); }

void TweenRunner::cancel(GameObject& target) {
  for (auto& e : tweens_) {
    if (e.target.get() == &target) e.done = true;
  }
}

std::size_t TweenRunner::count() const {
  return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(),
                                                [](const Entry& e) { return !e.done && e.target.get() != nullptr; }));
}

bool TweenRunner::is_active(std::uint64_t id) const {
  const Entry* e = find(id);
  return e != nullptr && e->target.get() != nullptr;
}

void TweenRunner::set_speed(std::uint64_t id, float speed) {
  if (Entry* e = find(id)) e->speed = speed > 0.0f ? speed : 0.0f;
}

void TweenRunner::set_ease(std::uint64_t id, platform::Ease ease) {
  if (Entry* e = find(id)) e->ease = ease;
}

void TweenRunner::set_loop_ping_pong(std::uint64_t id, int round_trips) {
  if (Entry* e = find(id)) e->round_trips = round_trips == 0 ? -1 : round_trips;
}

void TweenRunner::update(float dt) {
  for (auto& e : tweens_) {
    if (e.done) continue;
    GameObject* target = e.target.get();
    if (target == nullptr) {
      e.done = true;  // killed with its object
      continue;
    }
    advance(e, *target, dt);
  }
  // Stable, so that tweens on one object keep the order they were made in.
  std::erase_if(tweens_, [](const Entry& e) { return e.done; });
}

void TweenRunner::advance(Entry& e, GameObject& target, float dt) {
  platform::Transform& t = target.transform();
  if (!e.initialised) {
    e.initialised = true;
    const platform::Vec3 p = t.local_position();
    e.from = e.kind == Kind::move_y ? p.y : p.z;
    const float distance = e.kind == Kind::rotate ? std::fabs(e.to) : std::fabs(e.to - e.from);
    if (e.speed > 0.0f) e.duration = distance / e.speed;
    if (!std::isfinite(e.duration)) e.duration = 0.0f;
  }
  if (dt > 0.0f) e.elapsed += dt;
  // Where along start → end the tween is: a fraction of the way, turned back
  // on the return legs of a ping-pong. Computed from the elapsed time, so a
  // long frame skips ahead instead of looping.
  float along = 1.0f;
  if (e.duration > 0.0f) {
    const double legs = e.elapsed / static_cast<double>(e.duration);
    if (e.round_trips == 0) {
      along = static_cast<float>(std::min(legs, 1.0));
      if (legs >= 1.0) e.done = true;
    } else if (e.round_trips > 0 && legs >= 2.0 * e.round_trips) {
      along = 0.0f;
      e.done = true;
    } else {
      const double phase = std::fmod(legs, 2.0);
      along = static_cast<float>(phase <= 1.0 ? phase : 2.0 - phase);
    }
  } else if (e.round_trips == 0) {
    e.done = true;  // no time to take: straight to the end
  }
  const float eased = platform::ease(e.ease, along);
  switch (e.kind) {
    case Kind::move_y:
    case Kind::move_z: {
      platform::Vec3 p = t.local_position();
      (e.kind == Kind::move_y ? p.y : p.z) = e.from + (e.to - e.from) * eased;
      t.set_local_position(p);
      break;
    }
    case Kind::rotate: {
      // Applied as the change since the last update, in the object's own
      // space, so that other turns of the same object (spins) add up.
      const float step = (eased - e.applied) * e.to;
      e.applied = eased;
      if (step != 0.0f) {
        t.set_local_rotation(glm::normalize(t.local_rotation() * platform::angle_axis(step, e.axis)));
      }
      break;
    }
  }
}

}  // namespace runtime
