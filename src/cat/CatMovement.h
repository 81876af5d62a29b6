#pragma once
// The cat. It registers itself as the single live cat, walks the navigation
// mesh where its waypoint and food volumes send it (moveto, eatfood), and can
// run an eating check against its goal. The level-0 run-off (keys::catRun)
// steers its goal, its animator and its object directly.

#include "platform/animator.h"
#include "platform/navigation_agent.h"
#include "platform/registry.h"

namespace game {

class CatMovement : public platform::Component {
 public:
  static platform::Ref<CatMovement> instance;  // the live cat, set when it starts; a later cat replaces it

  platform::Ref<platform::NavigationAgent> catAgent;  // its own agent, taken when it starts
  platform::Ref<platform::GameObject> target;         // the cat's goal: where it runs to, and where it eats
  platform::Ref<platform::Animator> anim;             // its own animator, taken when it starts ("eat", "run")
  // Scene field "alive": keeps the eating check going. The C++ name avoids
  // hiding Object::alive().
  bool aliveFlag = false;

  void on_start() override;
  /// Starts the eating check: every frame while "alive", the cat closer than
  /// 2 units to its goal sets "eat". Started by name from the level content.
  void moveCat();

  static void describe(platform::ClassBuilder<CatMovement>& c);

 private:
  platform::Routine eatingCheck();
};

}  // namespace game
