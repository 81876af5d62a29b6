/*
 * Exposes the button's press flag, which the header's pointer handlers set and clear.
 */
#include "player/FixedButton.h"

namespace game {

void FixedButton::describe(platform::ClassBuilder<FixedButton>& c) {
  c.summary("The press state of an on-screen button (nothing reads it)");
  c.field("Pressed", &FixedButton::Pressed);
}

}  // namespace game
