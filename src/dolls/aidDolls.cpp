#include "dolls/aidDolls.h"

namespace game {

void aidDolls::describe(platform::ClassBuilder<aidDolls>&) {}

}  // namespace game
