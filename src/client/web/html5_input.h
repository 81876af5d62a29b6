#pragma once
// The browser's touch, mouse, keyboard and visibility events, translated into
// the client's InputEvents and queued until the frame takes them. Touches
// keep a slot (the pointer id) from their start to their end, as the desktop's
// fingers do. The handlers take the events from the page (no scrolling,
// zooming, selecting or synthesised mouse events under the fingers).

#include <array>
#include <cstddef>
#include <vector>

#include "client/input/input_event.h"

namespace client {

class Html5Input {
 public:
  /// Listens on the canvas `target` (a CSS selector) and the window.
  explicit Html5Input(const char* target);
  ~Html5Input();
  Html5Input(const Html5Input&) = delete;
  Html5Input& operator=(const Html5Input&) = delete;

  /// Every event since the last call, in order.
  template <class OnEvent>
  void drain(OnEvent&& on_event) {
    for (const InputEvent& e : queue_) on_event(e);
    queue_.clear();
  }

  /// The canvas's height in CSS pixels and the device pixel ratio, which turn
  /// an event's page position into drawable pixels (y up).
  void set_scale(double css_height, double pixel_ratio) {
    css_height_ = css_height;
    ratio_ = pixel_ratio;
  }
  void push(const InputEvent& event);
  platform::Vec2 to_drawable(double css_x, double css_y) const;
  /// The slot of touch `id`; -1 when it has none (and, unless `claim`, gets none).
  int touch_slot(long id, bool claim);
  void free_slot(int slot) { slots_[static_cast<std::size_t>(slot)].used = false; }

 private:
  struct Slot {
    bool used = false;
    long id = 0;
  };
  static constexpr int kMaxTouches = 10;
  const char* target_;
  std::vector<InputEvent> queue_;
  std::array<Slot, kMaxTouches> slots_{};
  double css_height_ = 1;
  double ratio_ = 1;
};

}  // namespace client
