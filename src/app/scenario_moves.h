#pragma once
// The scenario steps that play like a person: turning the view by dragging a
// finger on the touch field, and walking with a thumb on the on-screen stick.
// They only move fingers; what the game does with them is the game's.

#include <string>

#include "app/scenario_model.h"

namespace runtime {
class World;
}

namespace app::scenario_detail {

/// Carries out a look_at or walk_to step, frame by frame, until the view faces
/// the target (look_at) or stands within the radius of it (walk_to). False
/// with `error` set when an object cannot be resolved or time runs out.
bool perform_move(runtime::World& world, const Step& step, std::string& error);

}  // namespace app::scenario_detail
