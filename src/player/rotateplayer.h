#pragma once
// A marker the player's scenes carry; it has no fields and does nothing.

#include "platform/registry.h"

namespace game {

class rotateplayer : public platform::Component {
 public:
  static void describe(platform::ClassBuilder<rotateplayer>& c);
};

}  // namespace game
