/*
 * Puts a line handed in by level content into the text widget whole, through a routine that ends
 * one frame later.
 */
#include "guidance/Objectives.h"

#include "platform/services.h"

namespace game {

void Objectives::on_start() { currentLevel = platform::preferences().get_int("CurrentLevel"); }

platform::Routine Objectives::loadLetter(std::string line) {
  objectivesText->text = line;
  co_await platform::next_frame();
}

void Objectives::startLoadLetter(std::string line) { start_routine("loadLetter", loadLetter(std::move(line))); }

void Objectives::describe(platform::ClassBuilder<Objectives>& c) {
  c.summary("The HUD's second objective line: level content can start its instant line");
  // The name "loadLetter" is bound to startLoadLetter, because calling the routine function
  // directly would only return a routine without starting it.
  c.field("objectivesText", &Objectives::objectivesText)
      .field("sentence", &Objectives::sentence)
      .field("currentLevel", &Objectives::currentLevel)
      .operation("loadObjectives", &Objectives::loadObjectives)
      .operation("loadLetter", &Objectives::startLoadLetter);
}

}  // namespace game
