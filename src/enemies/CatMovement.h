#pragma once
// The cat. Holds what the level-0 run-off steers (its goal and its animator)
// and registers itself as the single live cat; its walking and eating arrive
// with the companion work.

#include "platform/animator.h"
#include "platform/registry.h"

namespace game {

class CatMovement : public platform::Component {
 public:
  static platform::Ref<CatMovement> instance;  // the live cat, set when it starts

  platform::Ref<platform::GameObject> target;  // the cat's goal
  platform::Ref<platform::Animator> anim;      // its own animator, taken when it starts ("eat", "run")
  // Scene field "alive"; the C++ name avoids hiding Object::alive().
  bool aliveFlag = false;

  void on_start() override;
  static void describe(platform::ClassBuilder<CatMovement>& c);
};

}  // namespace game
