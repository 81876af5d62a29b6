#pragma once
// An information zone: while the player walks in, the level's information
// line is typed and the lit bulb shows; walking out clears the line and
// shows the unlit bulb. Each edge then runs the zone's own scene event.

#include "platform/registry.h"
#include "platform/scene_event.h"

namespace game {

class PlayerEvents : public platform::Component {
 public:
  platform::SceneEvent OnEnterEvent;  // after the player has entered
  platform::SceneEvent OnExitEvent;   // after the player has left

  /// Only colliders whose object is tagged "Player" count.
  void on_trigger_enter(platform::Collider& other) override;
  void on_trigger_exit(platform::Collider& other) override;

  static void describe(platform::ClassBuilder<PlayerEvents>& c);
};

}  // namespace game
