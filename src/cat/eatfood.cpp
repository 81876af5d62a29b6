#include "cat/eatfood.h"

#include "cat/CatMovement.h"
#include "platform/colliders.h"

namespace game {

namespace {
constexpr double kMealSeconds = 10.0;  // scaled time: a pause holds the meal
}

void eatfood::on_trigger_enter(platform::Collider& other) {
  if (!other.game_object().compare_tag("Cat")) return;
  start_routine("OnArrivalofCat", OnArrivalofCat());
}

platform::Routine eatfood::OnArrivalofCat() {
  CatMovement::instance->anim->set_bool("eat", true);
  co_await platform::wait_seconds(kMealSeconds);
  // The cat may have gone meanwhile (a scene change ends this routine first,
  // but a later cat may have replaced it): take the live one now.
  CatMovement& cat = CatMovement::instance.need();
  // The agent is not stopped while the cat eats: it simply has nowhere new to go.
  cat.catAgent->set_destination(target->transform().position());
  cat.anim->set_bool("eat", false);
}

void eatfood::describe(platform::ClassBuilder<eatfood>& c) {
  c.summary("A food spot: the cat walking in eats for 10 s, then walks on");
  c.field("target", &eatfood::target);
}

}  // namespace game
