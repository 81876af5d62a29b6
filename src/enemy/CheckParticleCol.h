#pragma once
// On the spray's particle effect: every object its particles hit goes to the
// game manager's EnemyDie (dolls in levels 6 and 7, the enemy elsewhere).

#include "platform/animator.h"
#include "platform/registry.h"

namespace game {

class CheckParticleCol : public platform::Component {
 public:
  platform::Ref<platform::Animator> anim;  // the enemy's, taken on the first frame; inert

  void on_start() override;
  void on_particle_hit(platform::GameObject& other) override;
  static void describe(platform::ClassBuilder<CheckParticleCol>& c);
};

}  // namespace game
