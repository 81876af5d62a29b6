#pragma once
// The input layer between the window system and the engine. Pointers (every
// finger, and the mouse as pointer -1) go through the engine's routing by
// screen position, so they reach whatever widget the layout puts under them;
// the keyboard is mapped onto what a touch player has: WASD and the arrows
// onto the virtual axes, Space onto "Jump", and E / Escape onto taps on the
// on-screen button that is up at the time, at its laid-out rectangle.
//
// Knows no window system (InputEvent is the client's own) and allocates
// nothing per event.

#include <array>
#include <string>
#include <vector>

#include "client/input/input_event.h"
#include "platform/math.h"

namespace runtime {
class World;
}
namespace platform {
class GameObject;
}

namespace client {

/// Where the keyboard's stand-ins for touches land: object paths in the scene.
struct KeyBindings {
  /// E taps the first shown button among these objects' children (the context buttons).
  std::vector<std::string> context_buttons{"HUD/Controls/ButtonBar"};
  /// Escape taps the first of these that is shown (pause, and resume from the pause panel).
  std::vector<std::string> escape_buttons{"HUD/PauseButton", "HUD/PausePanel/Resume"};
  /// What the held right mouse button drags, wherever the mouse is.
  std::string look_field = "HUD/Controls/TouchField";
  std::string horizontal_axis = "Horizontal";
  std::string vertical_axis = "Vertical";
  std::string jump_button = "Jump";
};

class InputLayer {
 public:
  explicit InputLayer(runtime::World& world, KeyBindings bindings = {});

  /// Takes one event; pointers and taps are queued for the next frame's input step.
  void handle(const InputEvent& event);
  /// Before the world steps: the keys' axes.
  void before_step();
  /// After the world stepped: a key's tap lifts once its press has been seen.
  void after_step();

  /// False from a focus loss until the focus comes back: the world is frozen then.
  bool focused() const { return focused_; }

 private:
  enum Held { kLeft, kRight, kForward, kBack, kHeldCount };
  void set_key(Key key, bool down);
  void tap_first_shown(const std::vector<std::string>& parents, bool children);
  void tap(platform::GameObject& widget);
  void release_everything();

  runtime::World& world_;
  KeyBindings bindings_;
  std::array<bool, kHeldCount> held_{};
  bool axes_written_ = false;  // the keys wrote non-zero axes that must be set back to 0
  bool focused_ = true;
  bool looking_ = false;   // the right button holds the look field
  bool tap_down_ = false;  // a key's tap is down, to lift after the next step
  platform::Vec2 tap_at_{0, 0};
  platform::Vec2 mouse_{0, 0};
};

/// The pointer id of a keyboard's tap: a touch id no finger on a phone reaches.
inline constexpr int kKeyTapPointer = 99;
/// The pointer id of the right mouse button's look (negative: it follows the mouse).
inline constexpr int kMouseLookPointer = -2;

}  // namespace client
