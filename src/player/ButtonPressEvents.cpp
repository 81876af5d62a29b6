/*
 * Registers the press and release bindings by name, so they can be filled in as data; the pointer
 * handlers invoke them.
 */
#include "player/ButtonPressEvents.h"

namespace game {

void ButtonPressEvents::describe(platform::ClassBuilder<ButtonPressEvents>& c) {
  c.summary("Bindings run on pointer down and up, for the buttons that act while held (spray, attack)");
  c.field("onPress", &ButtonPressEvents::onPress).field("onRelease", &ButtonPressEvents::onRelease);
}

}  // namespace game
