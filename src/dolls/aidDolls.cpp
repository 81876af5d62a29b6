/*
 * Supplies only a summary text, as the component has no state.
 */
#include "dolls/aidDolls.h"

namespace game {

void aidDolls::describe(platform::ClassBuilder<aidDolls>& c) {
  c.summary("A marker on the dolls' parent object; no fields, does nothing");
}

}  // namespace game
