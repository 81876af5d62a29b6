/*
 * Adds the guidance component types to the platform registry, each under its name as a string.
 */
#include "guidance/guidance_components.h"

#include "guidance/DollSecrets.h"
#include "guidance/Look_At_Target.h"
#include "guidance/NewObjectives.h"
#include "guidance/Objectives.h"
#include "guidance/PlayerEvents.h"
#include "guidance/PlayerHelp.h"
#include "guidance/Trail.h"
#include "guidance/soryTeller.h"
#include "platform/registry.h"

namespace game {

void register_guidance_components() {
  platform::Registry& r = platform::registry();
  // Objectives is the first type added below, so finding it means an earlier call has already run,
  // and a repeated call adds nothing twice.
  if (r.find("Objectives") != nullptr) return;
  r.add<Objectives>("Objectives");
  r.add<soryTeller>("soryTeller");
  r.add<Look_At_Target>("Look_At_Target");
  r.add<NewObjectives>("NewObjectives");
  r.add<PlayerHelp>("PlayerHelp");
  r.add<DollSecrets>("DollSecrets");
  r.add<PlayerEvents>("PlayerEvents");
  r.add<Trail>("Trail");
}

}  // namespace game
