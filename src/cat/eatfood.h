#pragma once
// A food spot's trigger volume: the cat walking in eats for 10 s, then walks
// on to the spot's target. Each entry starts one more meal of its own.

#include "platform/registry.h"

namespace game {

class eatfood : public platform::Component {
 public:
  platform::Ref<platform::GameObject> target;  // where the cat walks once it has eaten

  /// Only colliders whose object is tagged "Cat" count.
  void on_trigger_enter(platform::Collider& other) override;

  static void describe(platform::ClassBuilder<eatfood>& c);

 private:
  platform::Routine OnArrivalofCat();
};

}  // namespace game
