#pragma once
// A collectable prop of the prop level: lies in the house, is carried in the
// hands, and lands in its drop place (the bin) when thrown.

#include "platform/registry.h"

namespace game {

class Props : public platform::Component {
 public:
  platform::Ref<platform::GameObject> ShowObject;       // the prop lying in the house; hidden once picked
  platform::Ref<platform::GameObject> HandObject;       // the prop in the hands while carried
  platform::Ref<platform::GameObject> DropObject;       // the prop in the bin, shown once dropped
  platform::Ref<platform::GameObject> targetParticles;  // marks the drop place while carried; stays on after

  /// Into the hands: the bin is marked and the guide arrow points at the mark.
  void Pick();
  /// Into the bin: no prop is current, the arrow and the throw button go.
  void Drop();

  static void describe(platform::ClassBuilder<Props>& c);
};

}  // namespace game
