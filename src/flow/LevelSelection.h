#pragma once
// The level selection: unlocked level buttons, the play and back buttons and
// the background load behind a progress bar.

#include <string>

#include "platform/audio_source.h"
#include "platform/registry.h"
#include "platform/widgets.h"

namespace game {

class LevelSelection : public platform::Component {
 public:
  platform::Ref<platform::GameObject> levels;  // child i: level i's button; its child 0 lock, child 1 highlight
  platform::Ref<platform::GameObject> loading;
  platform::Ref<platform::Slider> sliderBar;  // progress of the background load
  platform::Ref<platform::Button> playBtn;
  platform::Ref<platform::AudioSource> LvlSelectionSound;  // this object's source, taken at start

  void on_start() override;
  void Play();
  void Back();
  void PlayLvl(int lvl);

  static void describe(platform::ClassBuilder<LevelSelection>& c);

 private:
  platform::Routine loadScene(std::string sceneName);
};

}  // namespace game
