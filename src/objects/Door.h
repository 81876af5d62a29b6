#pragma once
// A locked door or the jail door: names the key that opens it, and gives its
// opening animation the door's sound and, on a level's final door, the win.

#include "platform/audio_source.h"
#include "platform/registry.h"

namespace game {

class keys;

class Door : public platform::Component {
 public:
  platform::Ref<platform::AudioSource> doorSound;  // the source on the door's own object, taken at start
  platform::Ref<keys> Key;                         // the pick-up's key that opens this door

  void on_start() override;
  /// Plays the door's sound from its start (an event of the opening animation).
  void doorSoundPlay();
  /// Completes the level (an event of the final door's opening animation).
  void gameWin();

  static void describe(platform::ClassBuilder<Door>& c);
};

}  // namespace game
