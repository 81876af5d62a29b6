#pragma once
// The level countdown before the enemy comes: the remaining time as minutes
// and seconds, the enemy's animator through sleeping (below 30 s), getting
// ready (below 10 s, red text) and ready to attack (at 0), and at 0 the
// player made the enemy's target with one chase step.

#include <string_view>

#include "platform/animator.h"
#include "platform/registry.h"
#include "platform/widgets.h"

namespace game {

class MyTimer : public platform::Component {
 public:
  platform::Ref<platform::Text> timerText;  // the text on the timer's own object, fetched at start
  float textCount = 10;                     // remaining scaled seconds; set per level at start
  int level = 0;                            // "CurrentLevel" as read at start
  platform::Ref<platform::Animator> anim;   // the enemy's animator, fetched at start
  bool setval = false;                      // the chase has been started (it starts once)

  void on_start() override;
  void on_frame() override;
  /// The expiry: once, the chase layer on, the player the enemy's target and
  /// one chase step of the enemy.
  void checkTime();

  static void describe(platform::ClassBuilder<MyTimer>& c);
};

/// The countdown rounded once to whole seconds, then split into minutes and
/// seconds in the game's "m:s" form ("2:0", "1:59", "0:5"). Below zero
/// reads as zero. Writes into `out` (at least 16 characters) and returns the text.
std::string_view countdown_display(float seconds, char* out);

}  // namespace game
