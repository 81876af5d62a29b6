#pragma once
// What the window system hands the client, in the client's own terms: the
// desktop (SDL) and the web front ends each translate their events into these,
// so that everything after them is shared and testable without a window.
//
// Positions are screen pixels with the origin at the bottom-left, y up, as
// the engine's layout counts them (platform/rect_transform.h).

#include "platform/math.h"

namespace client {

/// The keys the game is played with; everything else is ignored.
enum class Key { w, a, s, d, up, down, left, right, space, e, escape, f1, f9, f11 };

/// The id the mouse's pointer carries (touches count from 0).
inline constexpr int kMousePointer = -1;

struct InputEvent {
  enum class Kind {
    pointer_down,  // a finger or a mouse button went down at `position`
    pointer_move,  // a pointer moved to `position` (a mouse moves with no button down too)
    pointer_up,
    mouse_look_down,  // the right mouse button: looks while held, wherever the mouse is
    mouse_look_up,
    key_down,
    key_up,
    focus_lost,
    focus_gained,
    resized,  // the drawable is now `position` pixels wide and high
    quit,     // the window's close
  };
  Kind kind = Kind::quit;
  int pointer = kMousePointer;
  platform::Vec2 position{0, 0};
  Key key = Key::w;
};

}  // namespace client
