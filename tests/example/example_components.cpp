/*
 * Registers FrameCounter by name; the lookup makes a repeated call return without adding it twice.
 */
#include "example/example_components.h"

#include "example/FrameCounter.h"
#include "platform/registry.h"

namespace game {

void register_example_components() {
  platform::Registry& r = platform::registry();
  if (r.find("FrameCounter") != nullptr) return;
  r.add<FrameCounter>("FrameCounter");
}

}  // namespace game
