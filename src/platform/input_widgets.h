#pragma once
// On-screen controls that feed the virtual input layer: a stick that turns a
// pointer drag into two axes, and a button that holds a virtual button.
// They receive pointer events like any widget; while held, the stick follows
// its pointer through the touch list (or the mouse for a mouse pointer).

#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace platform {

template <class T>
class ClassBuilder;

class OnScreenStick : public Component {
 public:
  float radius = 100.0f;  // screen pixels of drag for a full deflection [Limit: > 0]
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";

  /// Whether a pointer holds the stick.
  bool held() const { return held_; }
  /// The deflection last written, each component in [-1, 1].
  Vec2 value() const { return value_; }

  void on_pointer_down(const PointerEvent& event) override;
  void on_pointer_up(const PointerEvent& event) override;
  void on_frame() override;
  void on_disable() override;
  static void describe(ClassBuilder<OnScreenStick>& c);

 private:
  void write(Vec2 value);
  void release();
  bool held_ = false;
  int pointer_ = 0;
  Vec2 origin_{0, 0};
  Vec2 value_{0, 0};
};

class OnScreenButton : public Component {
 public:
  std::string button = "Jump";  // the virtual button held while a pointer is down

  bool held() const { return held_; }

  void on_pointer_down(const PointerEvent& event) override;
  void on_pointer_up(const PointerEvent& event) override;
  void on_disable() override;
  static void describe(ClassBuilder<OnScreenButton>& c);

 private:
  bool held_ = false;
};

}  // namespace platform
