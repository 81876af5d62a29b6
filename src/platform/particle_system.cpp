/*
 * Simulates a spray of particles, one frame step at a time. Play arms emission and reserves
 * storage; each frame then turns elapsed time into a whole number of new particles, ages and moves
 * the live ones and, with collisions on, casts a ray along each step. Stop ends only the emission,
 * while disabling also drops the particles. Settings are checked at Play and again on each
 * emitting frame, because they are public fields that can change in between.
 */
#include "platform/particle_system.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>

#include "platform/game_object.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

bool ParticleSystem::settings_ok() {
  const bool ok = std::isfinite(duration) && duration > 0 && std::isfinite(emissionRate) && emissionRate >= 0 &&
                  std::isfinite(lifetime) && lifetime > 0 && std::isfinite(speed) && speed >= 0 &&
                  std::isfinite(coneAngle) && maxParticles >= 1 && maxParticles <= 100000;
  // The flag is never cleared, so an effect logs this at most once, however often it is replayed.
  if (!ok && !bad_settings_logged_) {
    log("ParticleSystem on '" + game_object().path() +
        "' does not play: duration and lifetime must be above 0, emission rate and speed at least 0, cone angle "
        "finite and maxParticles 1..100000");
    bad_settings_logged_ = true;
  }
  return ok;
}

void ParticleSystem::Play() {
  if (!settings_ok()) return;
  // Sized once; capacity never shrinks, so replays do not allocate.
  if (particles_.capacity() < static_cast<std::size_t>(maxParticles))
    particles_.reserve(static_cast<std::size_t>(maxParticles));
  // A replay restarts the cycle but leaves the particles already out, which still count toward
  // maxParticles.
  emitting_ = true;
  elapsed_ = 0.0f;
  pending_ = 0.0f;
}

void ParticleSystem::Stop() { emitting_ = false; }

namespace {

bool alive_below(const GameObject& o) {
  for (std::size_t i = 0; i < o.child_count(); ++i) {
    const GameObject& child = o.child(static_cast<std::ptrdiff_t>(i));
    for (const auto& c : child.components()) {
      // Asks each effect about itself only, since this recursion visits the children anyway.
      if (auto* effect = dynamic_cast<const ParticleSystem*>(c.get());
          effect != nullptr && effect->alive() && effect->is_alive(false))
        return true;
    }
    if (alive_below(child)) return true;
  }
  return false;
}

}  // namespace

bool ParticleSystem::is_alive(bool with_children) const {
  if (runs() && (emitting_ || !particles_.empty())) return true;
  return with_children && alive_below(game_object());
}

void ParticleSystem::on_enable() {
  if (playOnAwake) Play();
}

void ParticleSystem::on_disable() {
  emitting_ = false;
  // clear() keeps the capacity, so switching on again allocates only if maxParticles has grown.
  particles_.clear();
}

float ParticleSystem::next_unit() {
  // xorshift64*: the effect's own stream, so that sprays do not shift the
  // game's seeded draws.
  seed_ ^= seed_ >> 12;
  seed_ ^= seed_ << 25;
  seed_ ^= seed_ >> 27;
  // The top 24 bits over 2^24 fit a float exactly; the largest result is 16777215/16777216, so 1
  // is never returned.
  return static_cast<float>((seed_ * 0x2545F4914F6CDD1Dull) >> 40) / static_cast<float>(1u << 24);
}

void ParticleSystem::emit(std::size_t count) {
  const Vec3 origin = transform().position();
  const Quat rotation = transform().rotation();
  const float max_tilt = glm::radians(std::clamp(coneAngle, 0.0f, 90.0f));
  // Particles over the cap are dropped, not owed: on_frame has already taken them off pending_.
  for (std::size_t i = 0; i < count && particles_.size() < static_cast<std::size_t>(maxParticles); ++i) {
    // Uniform over the cone's cap: cos(tilt) uniform in [cos(max), 1].
    const float cos_tilt = 1.0f - next_unit() * (1.0f - std::cos(max_tilt));
    const float sin_tilt = std::sqrt(std::max(0.0f, 1.0f - cos_tilt * cos_tilt));
    const float turn = next_unit() * 6.2831853f;
    // Local Z is forward, so a cone angle of 0 sends each particle straight ahead.
    const Vec3 local(sin_tilt * std::cos(turn), sin_tilt * std::sin(turn), cos_tilt);
    particles_.push_back({origin, rotate(rotation, local) * speed, 0.0f});
  }
}

void ParticleSystem::on_frame() {
  const float dt = clock().delta_time();
  // The negated test also turns away NaN; a zero step emits, ages and moves nothing.
  if (!(dt > 0)) return;
  if (emitting_) {
    if (!settings_ok()) {
      emitting_ = false;
    } else {
      // A single cycle emits only for the time it has left: at 4.99 of 5 seconds, a 0.02 step
      // counts as 0.01.
      const float span = looping ? dt : std::min(dt, duration - elapsed_);
      // The fraction carries over: 10 per second at 0.016 s adds 0.16 a frame, so the seventh
      // frame reaches 1.12, emits one and keeps 0.12.
      pending_ += emissionRate * std::max(0.0f, span);
      const float whole = std::floor(pending_);
      pending_ -= whole;
      emit(static_cast<std::size_t>(whole));
      elapsed_ += dt;
      if (elapsed_ >= duration) {
        if (looping) {
          // Keeps the overshoot, so cycles do not drift, even when one step spans several of them.
          elapsed_ = std::fmod(elapsed_, duration);
        } else {
          emitting_ = false;
        }
      }
    }
  }
  Physics* physics = collides ? services().physics : nullptr;
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    const Vec3 step = p.velocity * dt;
    // Age is tested before the ray, so a particle that expires this frame reports no hit.
    bool ended = p.age >= lifetime;
    if (!ended && physics != nullptr) {
      const float length = glm::length(step);
      RaycastHit hit;
      if (length > 0 &&
          physics->raycast(p.position, step, length, &hit, LayerMask::default_raycast(), TriggerHits::ignore)) {
        ended = true;
        // A hit may switch this effect off (which clears the particles) or
        // add components; indexes keep the walk safe.
        GameObject& hit_object = *hit.object;
        GameObject& own = game_object();
        for (std::size_t k = 0; k < own.components().size(); ++k) {
          Component* c = own.components()[k].get();
          if (c->alive() && c->runs()) guarded(c, "on_particle_hit", [&] { c->on_particle_hit(hit_object); });
        }
        if (particles_.empty()) return;
        if (i >= particles_.size()) break;
      }
    }
    if (ended) {
      // The last particle fills the gap, and i stays put so that it gets its own step. Order is
      // not kept, so an index does not follow one particle across frames.
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    particles_[i].position += step;
    ++i;
  }
}

void ParticleSystem::describe(ClassBuilder<ParticleSystem>& c) {
  c.summary("A particle effect; with collisions its particles are short rays that report what they hit");
  c.field("duration", &ParticleSystem::duration)
      .field("looping", &ParticleSystem::looping)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("emissionRate", &ParticleSystem::emissionRate)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("speed", &ParticleSystem::speed)
      .field("coneAngle", &ParticleSystem::coneAngle)
      .field("collides", &ParticleSystem::collides)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .operation("Play", &ParticleSystem::Play)
      .operation("Stop", &ParticleSystem::Stop);
}

}  // namespace platform
