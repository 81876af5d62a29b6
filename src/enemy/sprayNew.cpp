#include "enemy/sprayNew.h"

#include "flow/GameManager.h"
#include "platform/physics.h"
#include "platform/services.h"

namespace game {

namespace {
constexpr float kSprayReach = 15.0f;
constexpr int kRayDollLevels[2] = {5, 7};
}  // namespace

void sprayNew::take_anim() {
  if (took_anim_) return;
  took_anim_ = true;
  anim = GameManager::instance->butcher->get_component<platform::Animator>();
}

void sprayNew::on_enable() {
  // The first activation comes before the first frame: the enemy's animator
  // is needed now, or a first spray at the enemy would stop it and never win.
  take_anim();
  const platform::Transform& self = transform();
  platform::RaycastHit hit;
  if (!platform::physics().raycast(self.position(), self.forward(), kSprayReach, &hit) || hit.object == nullptr) return;
  GameManager::instance->defeat_hit(*hit.object, anim, kRayDollLevels);
}

void sprayNew::on_start() { take_anim(); }

void sprayNew::describe(platform::ClassBuilder<sprayNew>& c) {
  c.summary("The spray ray: what it meets first is defeated (the enemy, a doll in levels 5 and 7)");
  c.field("anim", &sprayNew::anim);
}

}  // namespace game
