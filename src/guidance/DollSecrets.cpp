#include "guidance/DollSecrets.h"

#include "flow/GameManager.h"
#include "guidance/typewriter.h"

namespace game {

void DollSecrets::on_enable() { start_routine("loadLetter", loadLetter(platform::at(sentence, 0))); }

platform::Routine DollSecrets::loadLetter(std::string line) {
  objectivesText->text.clear();
  TypewriterCursor units(line);
  for (std::string_view piece; units.next(piece);) {
    objectivesText->text += piece;  // onto whatever the widget holds now
    co_await platform::wait_seconds(letter_delay);
  }
  objectivesText->text = line;
  // Time to read the note before the level ends; switching the note off
  // meanwhile ends this routine, and with it the win.
  co_await platform::wait_seconds(3.0);
  GameManager::instance->gameWinPanel();
  co_await platform::next_frame();
}

void DollSecrets::describe(platform::ClassBuilder<DollSecrets>& c) {
  c.summary("A secret note: types its line and, 3 s after, wins the level");
  c.field("objectivesText", &DollSecrets::objectivesText).field("sentence", &DollSecrets::sentence);
}

}  // namespace game
