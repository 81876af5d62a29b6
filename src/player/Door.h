#pragma once
// Carrying the object's role for the gaze and the hands; its behaviour
// arrives with the carrying and door work.

#include "platform/registry.h"

namespace game {

class Door : public platform::Component {
 public:
  static void describe(platform::ClassBuilder<Door>&) {}
};

}  // namespace game
