/*
 * Adds the cat's components and the follower to the platform registry by class name; finding
 * CatMovement there already means an earlier call did all of it.
 */
#include "cat/cat_components.h"

#include "cat/AICompanion.h"
#include "cat/CatMovement.h"
#include "cat/eatfood.h"
#include "cat/moveto.h"
#include "cat/moveto1.h"
#include "platform/registry.h"

namespace game {

void register_cat_components() {
  platform::Registry& r = platform::registry();
  if (r.find("CatMovement") != nullptr) return;
  r.add<CatMovement>("CatMovement");
  r.add<moveto>("moveto");
  r.add<moveto1>("moveto1");
  r.add<eatfood>("eatfood");
  r.add<AICompanion>("AICompanion");
}

}  // namespace game
