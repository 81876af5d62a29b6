#include "player/cameraMove.h"

#include "flow/GameManager.h"
#include "platform/first_person_controller.h"
#include "platform/services.h"
#include "platform/widgets.h"

namespace game {

void cameraMove::on_enable() {
  if (auto* camera = game_object().get_component<platform::Camera>()) camera->set_enabled(true);
}

void cameraMove::on_disable() {
  if (auto* camera = game_object().get_component<platform::Camera>()) camera->set_enabled(false);
}

void cameraMove::on_physics_step() {
  // Every step, not once: whatever switches the controller back on (the
  // handover of a restarted routine) cannot give the dead player the view.
  GameManager::instance->player->need_component<platform::FirstPersonController>().set_enabled(false);
  platform::Transform& self = transform();
  const platform::Vec3 d = currentview->transform().position() - self.position() + platform::axis::up * aimAboveTarget;
  const platform::Quat target = platform::look_rotation(d, platform::axis::up, self.rotation());
  const float t = trasitionSpeed * platform::clock().fixed_delta_time();
  self.set_rotation(platform::slerp(self.rotation(), target, t));
}

void cameraMove::describe(platform::ClassBuilder<cameraMove>& c) {
  c.summary("The death camera: turns toward its view target while the player dies");
  c.field("trasitionSpeed", &cameraMove::trasitionSpeed).field("currentview", &cameraMove::currentview);
}

}  // namespace game
