// Particle effects: emission over a duration, lifetimes, the still-alive
// query with children, and particle hits reported to the effect's components.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/particle_system.h"
#include "platform/registry.h"
#include "support/world_fixture.h"

namespace {

/// Notes each object its effect's particles hit.
class HitRecorder : public platform::Component {
 public:
  // One entry per report, repeats kept, so the size counts hits and can be compared with the
  // number of particles emitted.
  std::vector<std::string> hits;
  void on_particle_hit(platform::GameObject& other) override { hits.push_back(other.name()); }
  static void describe(platform::ClassBuilder<HitRecorder>&) {}
};

class ParticleSystemTest : public ::testing::Test {
 protected:
  // Scenes name this component by the string "HitRecorder", so the class is registered before a
  // test opens one.
  void SetUp() override { support::WorldFixture::register_class<HitRecorder>("HitRecorder"); }
  support::WorldFixture f;
};

TEST_F(ParticleSystemTest, AliveWhileEmittingAndWhileParticlesLiveThenDead) {
  struct Case {
    const char* label;
    const char* fields;
    // Duration plus lifetime while something is emitted, since the last particle appears near the
    // end of the duration: 1 + 0.5 = 1.5. With a rate of 0 no particle outlives the emission, so
    // the lifetime of 3 adds nothing to 0.6.
    double alive_until;  // scaled seconds after the switch-on
  };
  const Case cases[] = {
      {"duration then lifetime", R"({"duration": 1, "emissionRate": 10, "lifetime": 0.5})", 1.5},
      {"long lifetime", R"({"duration": 0.5, "emissionRate": 10, "lifetime": 2})", 2.5},
      {"no emission: only the duration", R"({"duration": 0.6, "emissionRate": 0, "lifetime": 3})", 0.6},
  };
  for (const Case& c : cases) {
    support::WorldFixture w;
    // The object starts inactive so that time counts from the switch-on below, not from opening
    // the scene. The tail added after the fields closes component, list, object, list and root in
    // that order.
    w.open(std::string(R"({"format": 1, "objects": [{"name": "Puff", "active": false, "components": [
      {"class": "ParticleSystem", "fields": )") +
           c.fields + "}]}]}");
    auto& effect = w.component<platform::ParticleSystem>("Puff");
    EXPECT_FALSE(effect.is_alive()) << c.label << ": off, nothing";
    w.object("Puff").set_active(true);
    EXPECT_TRUE(effect.is_alive()) << c.label;
    // The two advances bracket the end by 0.1 s on either side: for the first case, alive at 1.4
    // and dead at 1.6.
    support::advance_scaled(w.world(), c.alive_until - 0.1);
    EXPECT_TRUE(effect.is_alive()) << c.label;
    support::advance_scaled(w.world(), 0.2);
    EXPECT_FALSE(effect.is_alive()) << c.label;
    EXPECT_EQ(effect.particle_count(), 0u) << c.label;
  }
}

TEST_F(ParticleSystemTest, EmitsItsRateOverTheDuration) {
  f.open(R"({"format": 1, "objects": [{"name": "Puff", "components": [
    {"class": "ParticleSystem", "fields": {"duration": 1, "emissionRate": 20, "lifetime": 5, "maxParticles": 500}}]}]})");
  f.world().step();
  // 1.5 s is past the duration of 1 but well short of the lifetime of 5, so nothing has died yet
  // and the count is the whole emission: 20 per second for 1 s, far below maxParticles.
  support::advance_scaled(f.world(), 1.5);
  EXPECT_NEAR(static_cast<double>(f.component<platform::ParticleSystem>("Puff").particle_count()), 20.0, 1.0);
}

TEST_F(ParticleSystemTest, TheAliveQueryTakesInChildren) {
  f.open(R"({"format": 1, "objects": [{"name": "Effect", "components": [
      {"class": "ParticleSystem", "fields": {"duration": 0.2, "emissionRate": 0, "lifetime": 0.1}}],
    "children": [{"name": "Holder", "children": [{"name": "Sparks", "components": [
      {"class": "ParticleSystem", "fields": {"duration": 3, "emissionRate": 5, "lifetime": 1}}]}]}]}]})");
  auto& effect = f.component<platform::ParticleSystem>("Effect");
  // After 1 s the parent's 0.2 s are long over while Sparks, two levels down, emits until 3 s. The
  // two queries below therefore differ by the children alone.
  support::advance_scaled(f.world(), 1.0);
  EXPECT_FALSE(effect.is_alive(false));
  EXPECT_TRUE(effect.is_alive(true)) << "a grandchild still emits";
  // Sparks itself is not touched; switching off the Holder above it is enough to take it out of
  // the query.
  f.object("Effect/Holder").set_active(false);
  EXPECT_FALSE(effect.is_alive(true)) << "an effect switched off is not alive";
}

// The enemy's front face is at 5 - 0.25 = 4.75, about 0.48 s away at speed 10. A 5 degree cone
// spreads at most about 0.42 there, inside the torso's half width of 1.5, so no particle can miss
// it.
TEST_F(ParticleSystemTest, ParticlesReportWhatTheyHitToTheEffectsComponents) {
  f.open(R"({"format": 1, "objects": [
    {"name": "Spray", "components": [
      {"class": "ParticleSystem", "fields": {"duration": 1, "emissionRate": 20, "lifetime": 2, "speed": 10,
                                               "coneAngle": 5, "collides": true}},
      {"class": "HitRecorder"}]},
    {"name": "Veil", "layer": "IgnoreRaycast", "position": [0, 0, 2],
     "components": [{"class": "BoxCollider", "fields": {"size": [4, 4, 0.1]}}]},
    {"name": "Zone", "position": [0, 0, 3],
     "components": [{"class": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 0.1]}}]},
    {"name": "Enemy", "position": [0, 0, 5], "components": [{"class": "Rigidbody", "fields": {"isKinematic": true}}],
     "children": [{"name": "Torso", "components": [{"class": "BoxCollider", "fields": {"size": [3, 3, 0.5]}}]}]}
  ]})");
  support::advance_scaled(f.world(), 2.0);
  const auto& hits = f.component<HitRecorder>("Spray").hits;
  // An assertion rather than an expectation, because the loop below would pass on an empty list. A
  // count near 20 also shows that a particle reports one hit, not one per frame of contact.
  ASSERT_NEAR(static_cast<double>(hits.size()), 20.0, 1.0) << "every particle ends on the enemy";
  for (const auto& h : hits) EXPECT_EQ(h, "Enemy") << "the body's object, past the veil and the trigger";
  // Unhit particles would live until about 3 s (duration 1 + lifetime 2), so being dead at 2 s
  // shows that a hit ends the particle.
  EXPECT_FALSE(f.component<platform::ParticleSystem>("Spray").is_alive());
}

TEST_F(ParticleSystemTest, SwitchedOffItsParticlesGoAndOnAgainItPlays) {
  f.open(R"({"format": 1, "objects": [{"name": "Puff", "components": [
    {"class": "ParticleSystem", "fields": {"duration": 1, "emissionRate": 10, "lifetime": 5}}]}]})");
  auto& effect = f.component<platform::ParticleSystem>("Puff");
  support::advance_scaled(f.world(), 0.5);
  EXPECT_GT(effect.particle_count(), 0u);
  f.object("Puff").set_active(false);
  // No step runs between the switch and these checks: the particles are dropped within the
  // set_active call, although their lifetime of 5 s is far from over.
  EXPECT_EQ(effect.particle_count(), 0u);
  EXPECT_FALSE(effect.is_alive());
  f.object("Puff").set_active(true);
  EXPECT_TRUE(effect.is_emitting());
  effect.Stop();
  EXPECT_FALSE(effect.is_emitting());
}

TEST_F(ParticleSystemTest, BadSettingsAreLoggedOnceAndNothingPlays) {
  f.open(R"({"format": 1, "objects": [{"name": "Puff", "components": [
    {"class": "ParticleSystem", "fields": {"lifetime": 0}}]}]})");
  // Several frames, so that a message written at each one would push the count above 1.
  f.world().step_frames(3);
  EXPECT_FALSE(f.component<platform::ParticleSystem>("Puff").is_alive());
  EXPECT_EQ(f.log_count("ParticleSystem on 'Puff' does not play"), 1u);
}

}  // namespace
