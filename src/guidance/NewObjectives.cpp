/*
 * Writes the objective lines into the panel's text. The start step caches the HUD manager and
 * shows the opening line of the stored level. Later lines come from parameterless operations that
 * share one helper, which replaces the text and, on request, raises the OK button. Those that
 * raise it need the cached manager, so they must run after the start step.
 */
#include "guidance/NewObjectives.h"

#include "flow/UIManager.h"
#include "platform/services.h"

namespace game {

void NewObjectives::on_start() {
  // The HUD manager registers in its own start step, which comes first: this
  // component sits on a panel that is switched on a frame after the scene starts.
  ui_Manager = UIManager::instance;
  currentLevel = platform::preferences().get_int("CurrentLevel");
  // The level number is the index itself: level 3 shows element 3, so the list needs an entry at
  // position 0 as well.
  start_routine("loadLetter", loadLetter(platform::at(sentence, currentLevel)));
}

// The routine owns its copy of the line, so it can move it into the widget instead of copying
// again.
platform::Routine NewObjectives::loadLetter(std::string line) {
  objectivesText->text = std::move(line);
  co_await platform::next_frame();
}

// The characters are copied into the widget, so `line` need only live for the call. With
// `raisesOk` false the button keeps its state: objectives2 called after objectives1 leaves OK
// switched on.
void NewObjectives::showFixedLine(std::string_view line, bool raisesOk) {
  objectivesText->text.assign(line);
  if (raisesOk) ui_Manager->ok->set_active(true);
}

// The lines are level content's wording, kept character for character
// (spelling, capitals and the trailing blank of objectives6 included).
void NewObjectives::objectives1() { showFixedLine("Grab this key and open this door, hide from child", true); }
void NewObjectives::objectives2() { showFixedLine("Let's pick this spray and put it on child", false); }
void NewObjectives::objectives2to1() {
  showFixedLine("Turn on this laptop to get information about house and the child", true);
}
void NewObjectives::objectives3() { showFixedLine("Grab this book", false); }
void NewObjectives::objectives3to1() { showFixedLine("Hide here.", true); }
// Here the first line of the pair raises OK and objectives4to1 leaves it alone, the reverse of
// objectives3 and objectives3to1.
void NewObjectives::objectives4() { showFixedLine("Burn his book and Run away", true); }
void NewObjectives::objectives4to1() { showFixedLine("hide here", false); }
void NewObjectives::objectives5() {
  showFixedLine("Fint skulls like this in the room and put them in the trash", true);
}
void NewObjectives::objectives6() { showFixedLine("Pick spray from kichen and destroy these ghosts ", true); }
void NewObjectives::objectives7() { showFixedLine("Hide here", true); }
void NewObjectives::objectives9() { showFixedLine("Hammer is in this treasure box", true); }
void NewObjectives::objectives9to1() { showFixedLine("He would come from here", true); }

void NewObjectives::describe(platform::ClassBuilder<NewObjectives>& c) {
  c.summary("The objectives panel's line: the level's opening objective, then the lines level content asks for");
  // Level content calls these operations by the quoted names, so a renamed method must keep its
  // string.
  c.field("objectivesText", &NewObjectives::objectivesText)
      .field("sentence", &NewObjectives::sentence)
      .field("currentLevel", &NewObjectives::currentLevel)
      .field("ui_Manager", &NewObjectives::ui_Manager)
      .operation("objectives1", &NewObjectives::objectives1)
      .operation("objectives2", &NewObjectives::objectives2)
      .operation("objectives2to1", &NewObjectives::objectives2to1)
      .operation("objectives3", &NewObjectives::objectives3)
      .operation("objectives3to1", &NewObjectives::objectives3to1)
      .operation("objectives4", &NewObjectives::objectives4)
      .operation("objectives4to1", &NewObjectives::objectives4to1)
      .operation("objectives5", &NewObjectives::objectives5)
      .operation("objectives6", &NewObjectives::objectives6)
      .operation("objectives7", &NewObjectives::objectives7)
      .operation("objectives9", &NewObjectives::objectives9)
      .operation("objectives9to1", &NewObjectives::objectives9to1);
}

}  // namespace game
