#pragma once
// Sets the level's moving hazards going for good: one tween per motion,
// started once, plus steady spins of a few blades every frame. The hazards
// kill through their own trigger; this component only moves them.

#include "platform/registry.h"

namespace game {

class HurdlesManager : public platform::Component {
 public:
  platform::Ref<platform::GameObject> hurdle01;     // bobs down to local y -0.2
  platform::Ref<platform::GameObject> hurdle02_1;   // slides along local z and turns fully about up
  platform::Ref<platform::GameObject> hurdle02_2;   // likewise, the other way along z
  platform::Ref<platform::GameObject> hurdle03;     // rises to local y 5
  platform::Ref<platform::GameObject> hurdle04;     // creeps to local y 0.725
  platform::Ref<platform::GameObject> hurdle05;     // swings -90 degrees about back; child 0 spins
  platform::Ref<platform::GameObject> hurdle05_02;  // swings 90 degrees about back; child 0 spins
  platform::Ref<platform::GameObject> hurdle06;     // swings -80 degrees about up, easing in-out back
  platform::Ref<platform::GameObject> hurdle06_1;   // likewise
  platform::Ref<platform::GameObject> hurdle07;     // rises to local y 3 and spins about its own z
  platform::Ref<platform::GameObject> door1;        // inert
  platform::Ref<platform::GameObject> hurdle08;     // turns fully about up

  /// Spin rate of the blades, degrees per second of scaled time.
  static constexpr float spin_rate = 300.0f;

  void on_start() override;
  void on_frame() override;

  static void describe(platform::ClassBuilder<HurdlesManager>& c);
};

}  // namespace game
