#pragma once
// The story slides shown before the opening of the first level.

#include <vector>

#include "platform/registry.h"

namespace game {

class soryTeller : public platform::Component {
 public:
  // Paging through the slides is scene content; these are held for it.
  platform::Ref<platform::GameObject> nextBtn;
  platform::Ref<platform::GameObject> backBtn;
  platform::Ref<platform::GameObject> Continue;
  std::vector<platform::Ref<platform::GameObject>> images;
  int imageIndex = 0;

  /// Ends the story: the level's opening camera path, the objectives panel
  /// and its `Objectives` come up, the slides go away.
  void continueBtn();

  static void describe(platform::ClassBuilder<soryTeller>& c);
};

}  // namespace game
