/*
 * Registers the pressed state; the pointer handlers that change it are inline.
 */
#include "player/FixedButton.h"

namespace game {

void FixedButton::describe(platform::ClassBuilder<FixedButton>& c) { c.field("Pressed", &FixedButton::Pressed); }

}  // namespace game
