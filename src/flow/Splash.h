#pragma once
// Leaves the splash scene for the main menu after 2.5 s.

#include "platform/registry.h"

namespace game {

class Splash : public platform::Component {
 public:
  void on_start() override;
  void loadingMain();
  static void describe(platform::ClassBuilder<Splash>& c) {
    c.summary("The splash screen: opens the main menu after 2.5 s");
    c.operation("loadingMain", &Splash::loadingMain);
  }
};

}  // namespace game
