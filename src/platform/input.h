#pragma once
// Touches, the mouse and the virtual axes fed by on-screen widgets.

#include <string_view>
#include <vector>

#include "platform/math.h"

namespace platform {

struct Touch {
  int pointer_id = 0;
  Vec2 position{0, 0};  // screen pixels
};

class Input {
 public:
  virtual ~Input() = default;
  virtual const std::vector<Touch>& touches() const = 0;
  virtual Vec2 mouse_position() const = 0;
  /// Virtual axis ("Horizontal", "Vertical") in [-1, 1]; 0 for unknown axes.
  virtual float axis(std::string_view name) const = 0;
  /// Virtual button ("Jump") held.
  virtual bool button(std::string_view name) const = 0;

  // The virtual input layer's write side, fed by the on-screen widgets
  // (OnScreenStick, OnScreenButton) and by scripted input.
  /// Sets a virtual axis; the value is clamped to [-1, 1] (NaN reads as 0).
  virtual void set_axis(std::string_view name, float value) = 0;
  virtual void set_button(std::string_view name, bool held) = 0;
};

}  // namespace platform
