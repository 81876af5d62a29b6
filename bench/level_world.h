#pragma once
// The state every level benchmark starts from: the GamePlay scene opened at
// one level, two frames in, the objectives panel closed (the handover then
// follows one second later, as for a player pressing OK).

#include <memory>

#include "runtime/world.h"

namespace bench {

/// nullptr when the GamePlay scene is refused.
std::unique_ptr<runtime::World> open_level(int level);

}  // namespace bench
