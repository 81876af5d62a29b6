#include "cat/CatMovement.h"

#include "platform/math.h"

namespace game {

namespace {
constexpr float kEatingDistance = 2.0f;  // strictly closer than this to the goal, the cat eats
}

platform::Ref<CatMovement> CatMovement::instance;

void CatMovement::on_start() {
  instance = this;
  catAgent = get_component<platform::NavigationAgent>();
  anim = get_component<platform::Animator>();
}

void CatMovement::moveCat() { start_routine("moveCat", eatingCheck()); }

platform::Routine CatMovement::eatingCheck() {
  // Only ever sets "eat": the food spots are what clear it again.
  while (aliveFlag) {
    if (platform::distance(transform().position(), target->transform().position()) < kEatingDistance) {
      anim->set_bool("eat", true);
    }
    co_await platform::next_frame();
  }
}

void CatMovement::describe(platform::ClassBuilder<CatMovement>& c) {
  c.summary("The cat: walks to its waypoints and food on the navigation mesh, eats, runs off in level 0");
  c.static_field("instance", &CatMovement::instance)
      .field("catAgent", &CatMovement::catAgent)
      .field("target", &CatMovement::target)
      .field("anim", &CatMovement::anim)
      .field("alive", &CatMovement::aliveFlag)
      .operation("moveCat", &CatMovement::moveCat);
}

}  // namespace game
