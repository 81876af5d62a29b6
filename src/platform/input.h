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
};

}  // namespace platform
