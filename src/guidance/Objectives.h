#pragma once
// The second objective-text holder on the HUD manager's object. The opening
// enables it together with the objectives panel; its instant line routine
// can be started by level content.

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/widgets.h"

namespace game {

class Objectives : public platform::Component {
 public:
  platform::Ref<platform::Text> objectivesText;
  std::vector<std::string> sentence;  // not read by any operation
  int currentLevel = 0;               // read from "CurrentLevel" at start; not used

  void on_start() override;
  /// Does nothing.
  void loadObjectives() {}
  /// Shows `line` at once, waits one frame, ends.
  platform::Routine loadLetter(std::string line);
  /// Starts loadLetter with `line` (the routine as an operation content can call).
  void startLoadLetter(std::string line);

  static void describe(platform::ClassBuilder<Objectives>& c);
};

}  // namespace game
