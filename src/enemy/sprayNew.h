#pragma once
// The spray ray: each time the spray effect carrying it is switched on, one
// ray of 15 along the effect's forward axis; what it meets first is handed to
// the defeat of the game manager (dolls in levels 5 and 7, the enemy
// elsewhere). The hide and win routines run on the game manager, so that
// releasing the spray button does not cut them short.

#include "platform/animator.h"
#include "platform/registry.h"

namespace game {

class sprayNew : public platform::Component {
 public:
  /// The enemy's animator, taken at the first activation (before its ray) or
  /// the first frame; replaced by the doll's at a doll hit.
  platform::Ref<platform::Animator> anim;

  void on_enable() override;
  void on_start() override;
  static void describe(platform::ClassBuilder<sprayNew>& c);

 private:
  bool took_anim_ = false;
  void take_anim();
};

}  // namespace game
