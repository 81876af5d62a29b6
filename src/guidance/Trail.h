#pragma once
// A row of sprites (footprints) with waves of colour running along it: a
// faded wave and a shown wave alternate, one sprite per `Speed` seconds, each
// launching the opposite wave from sprite 0 when it reaches sprite `NextRound`.

#include <vector>

#include "platform/math.h"
#include "platform/registry.h"
#include "platform/widgets.h"

namespace game {

class Trail : public platform::Component {
 public:
  /// The sprites of this object and of its active descendants, depth first; gathered at start.
  std::vector<platform::Ref<platform::SpriteRenderer>> Pair;
  platform::Color MainColor{1, 1, 1, 1};  // the shown colour
  platform::Color Alpha{0, 0, 0, 0};      // the faded colour
  float Speed = 0.5f;                     // scaled seconds per step of a wave, taken when a wave starts
  int NextRound = 8;                      // sprite at which a wave launches the next [Limit: >= 1; below, no launch]

  void on_start() override;
  void GetPairs();
  /// The faded and the shown wave, `speed` seconds per sprite.
  platform::Routine AnimationAlpha(float speed);
  platform::Routine AnimationColor(float speed);

  static void describe(platform::ClassBuilder<Trail>& c);

 private:
  platform::Routine wave(bool faded, float speed);
};

}  // namespace game
