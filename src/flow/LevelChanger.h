#pragma once
// The fade-out of the in-level scene.

#include <string>

#include "platform/animator.h"
#include "platform/registry.h"

namespace game {

class LevelChanger : public platform::Component {
 public:
  static platform::Ref<LevelChanger> instance;  // set when the scene starts
  platform::Ref<platform::Animator> anim;       // the fade animator, trigger "FadeOut"
  std::string levelToLoad;                      // inert

  void on_start() override { instance = this; }
  void FadeToLevel() { anim->set_trigger("FadeOut"); }
  /// The fade animation's end event; nothing to do.
  void OnFadeComplete() {}

  static void describe(platform::ClassBuilder<LevelChanger>& c) {
    c.summary("The fade-out of the in-level scene");
    c.static_field("instance", &LevelChanger::instance)
        .field("anim", &LevelChanger::anim)
        .field("levelToLoad", &LevelChanger::levelToLoad)
        .operation("FadeToLevel", &LevelChanger::FadeToLevel)
        .operation("OnFadeComplete", &LevelChanger::OnFadeComplete);
  }
};

}  // namespace game
