#pragma once
// Types any sentence that scene events hand it into its own text widget.

#include <string>

#include "platform/registry.h"
#include "platform/widgets.h"

namespace game {

class PlayerHelp : public platform::Component {
 public:
  platform::Ref<platform::Text> objectivesText;  // where the sentence is typed

  /// Starts typing `InfoSentence` and returns at once. Calls are not
  /// exclusive: a second one types alongside the first.
  void loadInformation(std::string InfoSentence);
  /// The typing routine for one sentence, not yet started.
  platform::Routine loadLetter(std::string sentence);

  static void describe(platform::ClassBuilder<PlayerHelp>& c);
};

}  // namespace game
