/*
 * Adds the doll component classes to the platform's registry under their scene names.
 */
#include "dolls/dolls_components.h"

#include "dolls/HauntedVentriloquistSound.h"
#include "dolls/aidDolls.h"
#include "dolls/hidePosition.h"
#include "platform/registry.h"

namespace game {

void register_dolls_components() {
  platform::Registry& r = platform::registry();
  // The class added first stands for the whole group, so a repeated call adds nothing.
  if (r.find("HauntedVentriloquistSound") != nullptr) return;
  r.add<HauntedVentriloquistSound>("HauntedVentriloquistSound");
  r.add<aidDolls>("aidDolls");
  r.add<hidePosition>("hidePosition");
}

}  // namespace game
