#include "objects/Door.h"

#include "flow/GameManager.h"
#include "objects/keys.h"

namespace game {

void Door::on_start() { doorSound = get_component<platform::AudioSource>(); }

void Door::doorSoundPlay() { doorSound->play(); }

void Door::gameWin() { GameManager::instance->gameWinPanel(); }

void Door::describe(platform::ClassBuilder<Door>& c) {
  c.field("doorSound", &Door::doorSound)
      .field("Key", &Door::Key)
      .operation("doorSoundPlay", &Door::doorSoundPlay)
      .operation("gameWin", &Door::gameWin);
}

}  // namespace game
