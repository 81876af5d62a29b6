#include "app/scenario_press.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/world.h"

namespace app::scenario_detail {

bool perform_press(runtime::World& world, const Step& step, std::string& error) {
  runtime::PointerRouter& pointers = world.pointers();
  if (step.screen) pointers.set_screen_size(*step.screen);
  const int id = step.pointer_event.pointer_id;
  if (pointers.down(id, step.at) == nullptr) {
    pointers.up(id, step.at);
    char buffer[120];
    std::snprintf(buffer, sizeof buffer, "nothing that takes pointers at [%g, %g] on a %gx%g screen", step.at.x,
                  step.at.y, pointers.screen_size().x, pointers.screen_size().y);
    error = buffer;
    return false;
  }
  world.step();  // the pointer goes down
  platform::Vec2 at = step.at;
  if (step.to) {
    // Evenly over the drag's time, a move a frame, as a finger slides.
    const double frames = std::max(1.0, std::round(step.seconds / world.frame_time()));
    for (double f = 1; f <= frames; ++f) {
      at = step.at + (*step.to - step.at) * static_cast<float>(f / frames);
      pointers.move(id, at);
      world.step();
    }
  }
  pointers.up(id, at);
  world.step();  // the pointer goes up (and a button under it is clicked)
  return true;
}

}  // namespace app::scenario_detail
