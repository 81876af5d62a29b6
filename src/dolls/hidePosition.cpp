#include "dolls/hidePosition.h"

namespace game {

void hidePosition::describe(platform::ClassBuilder<hidePosition>&) {}

}  // namespace game
