#pragma once
// How the game's sprites look. The game names its sprites ("ui/button_play",
// "ui/win_panel") but ships no pictures, so each is drawn as what the picture
// would show: a button as a framed plate with its label (taken from the
// sprite's name), a panel as a dark framed plate, the stick as discs, damage
// as a red veil, and a few pictures (a bulb, the pause bars, a padlock, the
// spinner's ring) as shapes drawn over the plate. An Image's own colour tints
// the look; an unknown sprite is a plain rectangle of the Image's colour.

#include <span>
#include <string_view>

#include "platform/math.h"

namespace client {

/// One shape of a picture, placed in the widget's rectangle by fractions of
/// its size from its lower left corner (y up, as the screen).
struct SpriteMark {
  bool disc = false;
  platform::Vec2 min{0, 0}, max{1, 1};
  platform::Color color{1, 1, 1, 1};
};

struct SpriteStyle {
  platform::Color fill{1, 1, 1, 1};
  platform::Color border{0, 0, 0, 0};  // alpha 0: no frame
  float border_units = 0;              // frame width, canvas units
  bool disc = false;
  std::string_view label;             // drawn over the plate; "" for none
  std::span<const SpriteMark> marks;  // drawn over the plate in order, before the label
};

SpriteStyle style_for(std::string_view sprite);

}  // namespace client
