/*
 * Gives the marker type a summary and registers no fields.
 */
#include "player/rotateplayer.h"

namespace game {

void rotateplayer::describe(platform::ClassBuilder<rotateplayer>& c) {
  c.summary("A marker on the player's scenes; no fields, does nothing");
}

}  // namespace game
