#pragma once
// The objectives panel's line: the level's opening objective when the panel
// first comes up, then the fixed objective lines that level content (camera
// path call events, scene events) asks for by name. Lines show whole, untyped.

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "platform/widgets.h"

namespace game {

class UIManager;

class NewObjectives : public platform::Component {
 public:
  platform::Ref<platform::Text> objectivesText;  // the objectives panel's text
  std::vector<std::string> sentence;             // element i: the opening objective of level i
  int currentLevel = 0;                          // "CurrentLevel" as read at start
  platform::Ref<UIManager> ui_Manager;           // cached at start; its `ok` is raised by most fixed lines

  void on_start() override;

  /// Shows `line` at once, waits one frame, ends (not started by itself).
  platform::Routine loadLetter(std::string line);

  // The fixed objective lines. Each replaces the text; all but objectives2,
  // objectives3 and objectives4to1 also switch the OK button on. None hides it.
  void objectives1();
  void objectives2();
  void objectives2to1();
  void objectives3();
  void objectives3to1();
  void objectives4();
  void objectives4to1();
  void objectives5();
  void objectives6();
  void objectives7();
  void objectives9();
  void objectives9to1();

  static void describe(platform::ClassBuilder<NewObjectives>& c);

 private:
  void showFixedLine(std::string_view line, bool raisesOk);
};

}  // namespace game
