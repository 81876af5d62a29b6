/*
 * Holds the one fade-out reference that other components share; on_start fills it.
 */
#include "flow/LevelChanger.h"

namespace game {

platform::Ref<LevelChanger> LevelChanger::instance;

}  // namespace game
