#pragma once
// A particle effect: emits particles from its object along its forward axis,
// inside a cone, for `duration` seconds (again and again when `looping`); each
// lives `lifetime` seconds of scaled time. With `collides`, each particle's
// step is a short ray: the first collider it meets (trigger volumes aside)
// ends the particle and reports the hit object (the owner of the collider's
// body, else the collider's object) to every running component of the
// effect's object through on_particle_hit. A spray is such a cone of rays.
//
// Switched on, the effect starts emitting when `playOnAwake`; switched off,
// its particles are gone. Particles live in storage sized once from
// `maxParticles`, so a running effect never touches the heap.

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace platform {

template <class T>
class ClassBuilder;

class ParticleSystem : public Component {
 public:
  float duration = 5.0f;       // seconds of emission per cycle [Limit: > 0]
  bool looping = false;        // emit again after each cycle
  bool playOnAwake = true;     // start when switched on
  float emissionRate = 10.0f;  // particles per second [Limit: >= 0]
  float lifetime = 1.0f;       // seconds each particle lives [Limit: > 0]
  float speed = 5.0f;          // units/s along its direction [Limit: >= 0]
  float coneAngle = 15.0f;     // half angle of the cone around forward, degrees [Limit: 0..90]
  bool collides = false;       // particles hit colliders and report them
  int maxParticles = 100;      // alive at once [Limit: 1..100000]

  /// Starts (or restarts) a cycle of emission.
  void Play();
  /// Stops emitting; the particles already out live on.
  void Stop();
  bool is_emitting() const { return emitting_; }
  std::size_t particle_count() const { return particles_.size(); }
  /// World position of live particle `index` (< particle_count()), for drawing.
  Vec3 particle_position(std::size_t index) const { return particles_[index].position; }
  /// Emitting or with particles alive, here or (with `with_children`) in any
  /// running effect below this object.
  bool is_alive(bool with_children = true) const;

  static void describe(ClassBuilder<ParticleSystem>& c);

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_frame() override;

 private:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
  };
  bool settings_ok();
  void emit(std::size_t count);
  float next_unit();  // uniform in [0, 1)

  std::vector<Particle> particles_;
  bool emitting_ = false;
  bool bad_settings_logged_ = false;
  float elapsed_ = 0.0f;
  float pending_ = 0.0f;  // fractional particles owed by the emission rate
  std::uint64_t seed_ = 0x9e3779b97f4a7c15ull;
};

}  // namespace platform
