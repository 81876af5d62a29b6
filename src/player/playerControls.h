#pragma once
// The gaze: every frame a ray along the view decides which context button
// (pick, open, throw) to raise and records what is looked at, the key or door
// leaf, the locked door and the prop, in the game manager.

#include "platform/animator.h"
#include "platform/registry.h"

namespace game {

class playerControls : public platform::Component {
 public:
  static constexpr float gazeLength = 15.0f;  // units; farther objects raise nothing

  // Latch: a pick or open button was raised and the gaze has not met open
  // space since. Blocks pick-ups, boxes, the jail door and props.
  bool btnActive = false;
  bool alreadyacive = false;                          // cleared at start; nothing reads it
  bool doorOpened = false;                            // cleared at start; nothing reads it
  bool activethrow = false;                           // set with the pick button; nothing reads it
  platform::Ref<platform::Animator> buttonsAnimator;  // the context-button bar: "pick", "open", "throw"
  int level = 0;                                      // "CurrentLevel", read at start

  void on_start() override;
  void on_frame() override;

  static void describe(platform::ClassBuilder<playerControls>& c);

 private:
  void lookAtNothing();
  void lookAtPickUp(platform::GameObject& hit);
  void lookAtLeafOrBox(platform::GameObject& hit);
  void lookAtLockedDoor(platform::GameObject& hit);
  void lookAtProp(platform::GameObject& hit);
};

}  // namespace game
