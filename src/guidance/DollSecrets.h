#pragma once
// A secret note: types its line whenever its object is switched on and, 3 s
// after the line stands complete, wins the level.

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/widgets.h"

namespace game {

class DollSecrets : public platform::Component {
 public:
  platform::Ref<platform::Text> objectivesText;  // receives the typed line
  std::vector<std::string> sentence;             // element 0: the secret line

  /// Every activation types the line anew from its first character.
  void on_enable() override;
  /// The typing routine for one sentence, ending in the win panel; not yet started.
  platform::Routine loadLetter(std::string line);

  static void describe(platform::ClassBuilder<DollSecrets>& c);
};

}  // namespace game
