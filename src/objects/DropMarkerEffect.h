#pragma once
// The mark of the prop level's drop place: a particle effect with a trigger
// volume. Walking into it with a prop in the hands raises the throw button;
// once its particles have all died it switches itself off (or is destroyed).

#include "platform/registry.h"

namespace game {

class DropMarkerEffect : public platform::Component {
 public:
  bool OnlyDeactivate = false;  // when the particles are gone: switch off (true) or destroy (false)

  void on_enable() override;
  void on_trigger_enter(platform::Collider& other) override;

  static void describe(platform::ClassBuilder<DropMarkerEffect>& c);

 private:
  platform::Routine CheckIfAlive();
};

}  // namespace game
