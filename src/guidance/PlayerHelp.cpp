/*
 * Types sentences into a text widget by starting a routine built on the shared type_line helper.
 */
#include "guidance/PlayerHelp.h"

#include "guidance/typewriter.h"

namespace game {

void PlayerHelp::loadInformation(std::string InfoSentence) {
  start_routine("loadLetter", loadLetter(std::move(InfoSentence)));
}

// Not a coroutine itself: it hands the widget and sentence to type_line and returns that routine.
platform::Routine PlayerHelp::loadLetter(std::string sentence) {
  return type_line(objectivesText, std::move(sentence));
}

void PlayerHelp::describe(platform::ClassBuilder<PlayerHelp>& c) {
  c.summary("A help line: types the sentences scene events hand it");
  c.field("objectivesText", &PlayerHelp::objectivesText).operation("loadInformation", &PlayerHelp::loadInformation);
}

}  // namespace game
