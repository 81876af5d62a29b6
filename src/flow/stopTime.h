#pragma once
// Lets a panel freeze the game while it is shown (bound to its buttons or
// animation events).

#include "platform/registry.h"

namespace game {

class stopTime : public platform::Component {
 public:
  void stopControls();
  void stopPanelTime();
  static void describe(platform::ClassBuilder<stopTime>& c) {
    c.summary("Freezes the game while a panel is shown (bound to its buttons or animation events)");
    c.operation("stopControls", &stopTime::stopControls).operation("stopPanelTime", &stopTime::stopPanelTime);
  }
};

}  // namespace game
