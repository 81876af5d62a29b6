#pragma once
// On every pick-up, door leaf and box: the object this key opens next (set by
// the gaze), the opening itself, and the cat's run-off of the first level.

#include <string>

#include "platform/registry.h"

namespace game {

class keys : public platform::Component {
 public:
  platform::Ref<platform::GameObject> pickUp;    // inert
  platform::Ref<platform::GameObject> doorOpen;  // what OpenDoors opens; written by the gaze, never cleared
  platform::Ref<platform::GameObject> door;      // inert
  bool doorOpened = false;                       // written when a door opens; nothing reads it
  // Scene field "alive" (inert); the C++ name avoids hiding Object::alive().
  bool aliveFlag = false;
  std::string pickupObject;  // inert
  bool catCanRun = false;    // while true the cat is pulled toward its goal every frame

  /// Opens `doorOpen` by its tag (a bool or trigger of its animator) and lowers the open button.
  void OpenDoors();
  /// Level 0 only: sends the cat to its goal and wins the level 2 s later.
  void catRun();
  /// Bound in the scene; does nothing.
  void catFood();

  void on_frame() override;
  static void describe(platform::ClassBuilder<keys>& c);

 private:
  platform::Routine moveCat();
};

}  // namespace game
