#pragma once
// The ventriloquist doll's voice: four clips in a fixed cycle, each started
// when the doll's base layer is in (or passing into) the state that belongs
// to it and the doll is silent. Started on the first frame only, so a doll
// switched off and on again stays silent.

#include <vector>

#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/registry.h"

namespace game {

class HauntedVentriloquistSound : public platform::Component {
 public:
  enum iterationsName { creepiness = 0, creepiness2 = 1, standup = 2, totalHaunted = 3 };

  void on_create() override;
  void on_start() override;
  static void describe(platform::ClassBuilder<HauntedVentriloquistSound>& c);

  /// The step of the cycle that comes next (tests read it).
  int iteration() const { return iterations; }

 private:
  platform::Routine voice();
  platform::Routine __nextIteration();

  std::vector<platform::AudioClip> sounds;  // the voice clips in cycle order, at least four
  platform::Ref<platform::AudioSource> _audioSource;
  int iterations = 0;
};

}  // namespace game
