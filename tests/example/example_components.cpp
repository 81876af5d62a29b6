/*
 * Registers FrameCounter by name in the platform registry; the lookup beforehand lets repeated
 * calls return without adding it twice.
 */
#include "example/example_components.h"

#include "example/FrameCounter.h"
#include "platform/registry.h"

namespace example {

void register_example_components() {
  platform::Registry& r = platform::registry();
  if (r.find("FrameCounter") != nullptr) return;
  r.add<FrameCounter>("FrameCounter");
}

}  // namespace example
