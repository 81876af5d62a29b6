#pragma once
// A marker class of the doll content; it has no fields and does nothing.

#include "platform/registry.h"

namespace game {

class aidDolls : public platform::Component {
 public:
  static void describe(platform::ClassBuilder<aidDolls>& c);
};

}  // namespace game
