#pragma once
// What reaches the world from outside it, between frames: the pointers and
// touches of a client or a scenario, the mouse, the virtual axes and buttons,
// the cursor's scripted releases, the screen's size and each frame with its
// time. A tap set on the world hears all of it, once each: a call the world
// makes on its own behalf (the pointer router queueing the widget events of
// a touch, the on-screen stick setting an axis during a frame) is not heard,
// because replaying the outer call makes it again. A recording is the taped
// run; replaying its inputs on the same content and seed gives the same run.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/input.h"
#include "platform/math.h"

namespace runtime {

struct InputRecord {
  enum class Kind : std::uint8_t {
    frame,         // a frame begins; `number` is its unscaled time
    screen_size,   // `position` is the window's size in pixels
    pointer_down,  // by screen position, through the pointer router
    pointer_move,
    pointer_up,
    release_all,  // every pointer up where it is
    widget_down,  // on the widget at `name` (a path) directly
    widget_up,
    widget_up_click,  // up, then the widget's Button click
    widget_click,     // down, up and click
    touches,          // the touch list is now `touches`
    mouse,            // the mouse is at `position`
    axis,             // virtual axis `name` is `number`
    button,           // virtual button `name` is `held`
    escape_release,   // the Escape key goes up in the next frame
    primary_release,  // the primary mouse button goes up in the next frame
  };
  InputRecord(Kind k, int pointer = 0, platform::Vec2 at = {0, 0}, double n = 0.0, bool down = false,
              std::string_view what = {}, std::span<const platform::Touch> list = {})
      : kind(k), pointer_id(pointer), position(at), number(n), held(down), name(what), touches(list) {}

  Kind kind = Kind::frame;
  int pointer_id = 0;
  platform::Vec2 position{0, 0};
  double number = 0.0;
  bool held = false;
  std::string_view name;
  std::span<const platform::Touch> touches;
};

class InputTap {
 public:
  virtual void on_input(const InputRecord& record) = 0;
  /// The frame's last step is done.
  virtual void on_frame_end() = 0;
  /// The world is about to tear its objects down: its last state can still be read.
  virtual void on_world_closing() = 0;

 protected:
  ~InputTap() = default;
};

/// Lets through only what comes from outside: nothing during a frame, and
/// nothing an outer taped call makes on its way.
class InputGate {
 public:
  void set_tap(InputTap* tap) { tap_ = tap; }
  InputTap* tap() const { return tap_; }
  void set_in_frame(bool in_frame) { in_frame_ = in_frame; }
  /// Whether a record made now would be heard (so that one costly to make is made only then).
  bool hears() const { return tap_ != nullptr && !in_frame_ && depth_ == 0; }

  /// Hears `record` when it comes from outside; the returned scope keeps the
  /// calls made while it lives from being heard again.
  class Scope {
   public:
    Scope(InputGate& gate, const InputRecord& record) : gate_(gate) {
      if (gate_.hears()) gate_.tap_->on_input(record);
      ++gate_.depth_;
    }
    ~Scope() { --gate_.depth_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    InputGate& gate_;
  };

 private:
  InputTap* tap_ = nullptr;
  bool in_frame_ = false;
  int depth_ = 0;
};

}  // namespace runtime
