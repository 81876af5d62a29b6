#pragma once
// A key: a pick-up, a door leaf or a box, and what it opens.
//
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
  /// The cat's food hook, bound by level 0's content when the player leaves
  /// the cat's zone. Empty on purpose: the food spots (eatfood) feed the cat,
  /// and the binding only has to find an operation of this name.
  void catFood();

  void on_frame() override;
  static void describe(platform::ClassBuilder<keys>& c);

 private:
  platform::Routine moveCat();
};

}  // namespace game
