#pragma once
// Pointers by screen position: a client (or a scenario) says where a finger or
// the mouse went down, moved and went up; the router finds the widget and
// hands the events to the world, which delivers them in its input step.
//
// A pointer going down goes to the topmost widget under it that takes pointer
// events: active in the hierarchy, with a running component that handles
// pointer events (a stick, a touch field, a held button) or a running Button
// or interactable Slider, its screen rectangle (platform/rect_transform.h) containing the
// position. Topmost is last in draw order: the last canvas in scene order,
// and in it the last widget in hierarchy order. The pointer keeps that widget
// until it goes up, wherever it moves; its up goes to the same widget, and a
// Button is clicked when the pointer goes up inside the button's rectangle
// (moving off a button before lifting cancels the click). A Slider under a
// held pointer takes the value at the pointer's x across its rectangle.
//
// The router also keeps the input facility's picture of the pointers: a touch
// (pointer id >= 0) is in the touch list from its down to its up, at its last
// position; the mouse (a negative id) moves the mouse position. Widgets that
// follow a pointer (the stick, the touch field) read them there each frame.
//
// Positions are screen pixels, origin bottom-left, y up, on a window of
// screen_size(). No allocation once the pointers' slots have grown.

#include <vector>

#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/rect_transform.h"
#include "platform/ref.h"

namespace runtime {

class World;

class PointerRouter {
 public:
  explicit PointerRouter(World& world) : world_(world) {}

  /// The window's size in pixels; the layout is computed for it. 1280x720
  /// until a client says otherwise. Sides below 1 pixel are ignored.
  void set_screen_size(platform::Vec2 pixels);
  platform::Vec2 screen_size() const { return screen_size_; }

  /// The topmost active widget that takes pointer events at `position`, or nullptr.
  platform::GameObject* widget_at(platform::Vec2 position) const;

  /// A pointer went down at `position`. Returns the widget it went to, or
  /// nullptr (it is still tracked, and its up is then delivered to nothing).
  /// A down of a pointer that is already down is taken as its up first.
  platform::GameObject* down(int pointer_id, platform::Vec2 position);
  /// A pointer that is down moved. A pointer not down is ignored (a mouse
  /// still moves the mouse position).
  void move(int pointer_id, platform::Vec2 position);
  /// A pointer went up at `position`. A pointer not down is ignored.
  void up(int pointer_id, platform::Vec2 position);
  /// Every pointer goes up where it is (the window lost focus, the scene changed).
  void release_all();

  /// The widget pointer `pointer_id` holds, or nullptr.
  platform::GameObject* holder(int pointer_id) const;
  bool is_down(int pointer_id) const;

 private:
  struct Pointer {
    int id = 0;
    platform::Vec2 position{0, 0};
    platform::Ref<platform::GameObject> widget;
  };
  Pointer* find(int pointer_id);
  const Pointer* find(int pointer_id) const;
  void follow_slider(const Pointer& pointer) const;
  void publish_touches();

  World& world_;
  platform::Vec2 screen_size_{1280, 720};
  std::vector<Pointer> pointers_;         // down, in the order they went down
  std::vector<platform::Touch> touches_;  // the touches among them, for the input facility
};

}  // namespace runtime
