/*
 * Gives a door its sound and its win as operations callable by name; the key is only held here for
 * others to read.
 */
#include "objects/Door.h"

#include "flow/GameManager.h"
#include "objects/keys.h"

namespace game {

void Door::on_start() { doorSound = get_component<platform::AudioSource>(); }

// Relies on the start step having fetched the source.
void Door::doorSoundPlay() { doorSound->play(); }

void Door::gameWin() { GameManager::instance->gameWinPanel(); }

void Door::describe(platform::ClassBuilder<Door>& c) {
  c.summary("A locked door or the jail door: its key, its sound and, on a level's final door, the win");
  c.field("doorSound", &Door::doorSound)
      .field("Key", &Door::Key)
      .operation("doorSoundPlay", &Door::doorSoundPlay)
      .operation("gameWin", &Door::gameWin);
}

}  // namespace game
