#pragma once
// On the spray can's hand model: brings up the spray button on its first frame.

#include "platform/registry.h"

namespace game {

class spray : public platform::Component {
 public:
  void on_start() override;
  static void describe(platform::ClassBuilder<spray>& c);
};

}  // namespace game
