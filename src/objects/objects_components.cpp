/*
 * Enters the five level object classes in the platform registry; finding "keys", the first one
 * added, shows that an earlier call ran, so a repeat adds nothing.
 */
#include "objects/objects_components.h"

#include "objects/Door.h"
#include "objects/DropMarkerEffect.h"
#include "objects/Props.h"
#include "objects/dropObjects.h"
#include "objects/keys.h"
#include "platform/registry.h"

namespace game {

void register_objects_components() {
  platform::Registry& r = platform::registry();
  if (r.find("keys") != nullptr) return;
  r.add<keys>("keys");
  r.add<Door>("Door");
  r.add<Props>("Props");
  r.add<dropObjects>("dropObjects");
  r.add<DropMarkerEffect>("DropMarkerEffect");
}

}  // namespace game
