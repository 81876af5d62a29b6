#include "player/MyScript.h"

#include "platform/first_person_controller.h"
#include "platform/services.h"
#include "player/FixedTouchField.h"
#include "player/MouseLook.h"

namespace game {

void MyScript::on_frame() {
  platform::FirstPersonController& controller = game_object().need_component<platform::FirstPersonController>();
  // The controller resolves its look when it starts; until then it is the
  // one on this object that the controller will take.
  auto* look = dynamic_cast<MouseLook*>(controller.look());
  if (look == nullptr) look = &game_object().need_component<MouseLook>();
  // While the game is frozen the look does not run; a delta copied now would
  // be spent by the first look step after the pause when that step comes
  // before this copy in a frame. Nothing is handed over during a pause, nor
  // from a field that does not run (its delta is nobody's finger).
  const bool frozen = platform::clock().time_scale() == 0.0f;
  look->LookAxis = frozen || !touchField->runs() ? platform::Vec2(0, 0) : touchField->TouchDist;
}

void MyScript::describe(platform::ClassBuilder<MyScript>& c) {
  c.summary("The look bridge: hands the touch field's drag to the player's look every frame");
  c.field("touchField", &MyScript::touchField);
}

}  // namespace game
