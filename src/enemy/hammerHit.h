#pragma once
// The hammer's trigger volume: an "Enemy" body it touches is the enemy's
// defeat. The enemy stops where it stands, plays its death and is destroyed;
// 4 seconds later the level is won. Every such contact repeats the sequence.

#include "platform/animator.h"
#include "platform/colliders.h"
#include "platform/registry.h"

namespace game {

class hammerHit : public platform::Component {
 public:
  platform::Ref<platform::Animator> anim;  // the enemy's, taken on the first frame

  void on_start() override;
  void on_trigger_enter(platform::Collider& other) override;
  static void describe(platform::ClassBuilder<hammerHit>& c);

 private:
  platform::Routine enemyDeath();
};

}  // namespace game
