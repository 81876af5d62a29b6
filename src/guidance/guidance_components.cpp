#include "guidance/guidance_components.h"

#include "guidance/Look_At_Target.h"
#include "guidance/Objectives.h"
#include "guidance/soryTeller.h"
#include "platform/registry.h"

namespace game {

void register_guidance_components() {
  platform::Registry& r = platform::registry();
  if (r.find("Objectives") != nullptr) return;
  r.add<Objectives>("Objectives");
  r.add<soryTeller>("soryTeller");
  r.add<Look_At_Target>("Look_At_Target");
}

}  // namespace game
