#pragma once
// An open spot: the cat or the player walking in raises the open button. It
// never lowers it; the open itself and the gaze do.

#include "platform/registry.h"

namespace game {

class moveto1 : public platform::Component {
 public:
  /// Colliders whose object is tagged "Cat" or "Player" count.
  void on_trigger_enter(platform::Collider& other) override;

  static void describe(platform::ClassBuilder<moveto1>& c);
};

}  // namespace game
