#pragma once
// A marker class of the doll content; it has no fields and does nothing.

#include "platform/registry.h"

namespace game {

class hidePosition : public platform::Component {
 public:
  static void describe(platform::ClassBuilder<hidePosition>& c);
};

}  // namespace game
