#include "cat/AICompanion.h"

#include "platform/math.h"
#include "platform/services.h"

namespace game {

namespace {
constexpr float kRunSpeed = 15.0f;  // units per second
// The ray has no length limit of its own; the physics takes only finite
// lengths, and this is far beyond any room of the house.
constexpr float kRayLength = 1.0e4f;
}  // namespace

void AICompanion::on_start() { anim_ = get_component<platform::Animator>(); }

void AICompanion::on_frame() {
  platform::Transform& t = transform();
  const platform::Vec3 player = ThePlayer->transform().position();
  // Facing happens whatever follows, also while the game is paused.
  t.look_at(player);
  if (!platform::physics().raycast(t.position(), t.forward(), kRayLength, &hit)) return;
  targetDistance = hit.distance;
  platform::Animator& anim = anim_.need();
  if (targetDistance >= allowedDistance) {
    followSpeed = kRunSpeed;
    anim.set_bool("run", true);
    anim.set_bool("Idle", false);
    t.set_position(platform::move_towards(t.position(), player, followSpeed * platform::clock().delta_time()));
  } else {
    followSpeed = 0.0f;
    anim.set_bool("run", false);
    anim.set_bool("Idle", true);
  }
}

void AICompanion::describe(platform::ClassBuilder<AICompanion>& c) {
  c.summary("A follower that keeps near the player: runs at it when far, idles when near");
  c.field("ThePlayer", &AICompanion::ThePlayer)
      .field("targetDistance", &AICompanion::targetDistance)
      .field("allowedDistance", &AICompanion::allowedDistance)
      .field("followSpeed", &AICompanion::followSpeed);
}

}  // namespace game
