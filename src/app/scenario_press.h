#pragma once
// The scenario step that plays through the screen layout: a finger (or the
// mouse) pressed at a screen position, optionally dragged, then lifted, routed
// to whatever widget is laid out there.

#include <string>

#include "app/scenario_model.h"

namespace runtime {
class World;
}

namespace app::scenario_detail {

/// Carries out a press_at step. False with `error` set when nothing that takes
/// pointers lies at the position (a layout that moved, or a widget not shown).
bool perform_press(runtime::World& world, const Step& step, std::string& error);

}  // namespace app::scenario_detail
