#pragma once
// Registers every class the scenes can name: the engine's own and the game's.

namespace app {
void register_all_components();
}
