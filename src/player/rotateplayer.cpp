/*
 * Describes no fields, so the registry has nothing to set.
 */
#include "player/rotateplayer.h"

namespace game {

void rotateplayer::describe(platform::ClassBuilder<rotateplayer>&) {}

}  // namespace game
