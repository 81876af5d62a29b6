#pragma once
// Counts the frames it runs, `step` at a time; reset() starts it from zero.

#include "platform/component.h"
#include "platform/registry.h"

namespace example {

class FrameCounter : public platform::Component {
 public:
  int count = 0;  // frames counted since the start or the last reset
  int step = 1;   // added every frame

  void on_frame() override;
  void reset();

  static void describe(platform::ClassBuilder<FrameCounter>& c);
};

}  // namespace example
