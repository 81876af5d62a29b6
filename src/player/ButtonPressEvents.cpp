#include "player/ButtonPressEvents.h"

namespace game {

void ButtonPressEvents::describe(platform::ClassBuilder<ButtonPressEvents>& c) {
  c.field("onPress", &ButtonPressEvents::onPress).field("onRelease", &ButtonPressEvents::onRelease);
}

}  // namespace game
