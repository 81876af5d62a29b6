/*
 * Publishes the cat through a static reference when it starts, so other code can reach it without
 * a search; a cat starting later replaces it.
 */
#include "enemies/CatMovement.h"

namespace game {

platform::Ref<CatMovement> CatMovement::instance;

void CatMovement::on_start() {
  instance = this;
  anim = get_component<platform::Animator>();
}

void CatMovement::describe(platform::ClassBuilder<CatMovement>& c) {
  c.static_field("instance", &CatMovement::instance)
      .field("target", &CatMovement::target)
      .field("anim", &CatMovement::anim)
      .field("alive", &CatMovement::aliveFlag);
}

}  // namespace game
