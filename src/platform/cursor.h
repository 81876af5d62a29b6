#pragma once
// The desktop cursor: whether it is locked to the window (and hidden), and the
// two releases that the look uses to free and catch it again. On a phone
// there is no cursor; an implementation may then do nothing.

namespace platform {

class Cursor {
 public:
  virtual ~Cursor() = default;
  /// The Escape key went up during the current frame.
  virtual bool escape_released() const = 0;
  /// The primary mouse button went up during the current frame.
  virtual bool primary_button_released() const = 0;
  /// Locks the cursor to the window and hides it (true), or frees and shows it (false).
  virtual void set_locked(bool locked) = 0;
  virtual bool locked() const = 0;
};

}  // namespace platform
