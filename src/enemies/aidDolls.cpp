/*
 * Describes aidDolls to the registry with an empty field list.
 */
#include "enemies/aidDolls.h"

namespace game {

void aidDolls::describe(platform::ClassBuilder<aidDolls>&) {}

}  // namespace game
