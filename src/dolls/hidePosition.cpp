/*
 * Supplies only a summary text, as the component has no state.
 */
#include "dolls/hidePosition.h"

namespace game {

void hidePosition::describe(platform::ClassBuilder<hidePosition>& c) {
  c.summary("A marker on the dolls' hide effect; no fields, does nothing");
}

}  // namespace game
