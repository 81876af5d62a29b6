#pragma once
// The HUD manager of the in-level scene: holds every panel and button, hides
// the on-screen controls during the opening, hands over to play when the
// objectives panel is closed, restarts and offers to skip the level.

#include <string>

#include "platform/registry.h"
#include "platform/widgets.h"

namespace game {

class UIManager : public platform::Component {
 public:
  static platform::Ref<UIManager> instance;  // the live HUD manager, set at scene start
  /// The level whose handover switches the enemy off again, right after
  /// switching it on: it never patrols there.
  static constexpr int enemyOffLevel = 6;

  platform::Ref<platform::GameObject> GameOverPanel;
  platform::Ref<platform::GameObject> winPanel;  // child 0 / child 0: the next-level button
  platform::Ref<platform::GameObject> pausePanel;
  platform::Ref<platform::GameObject> objectives;             // the objectives panel
  platform::Ref<platform::GameObject> skip;                   // inert
  platform::Ref<platform::GameObject> ok;                     // the objectives panel's OK button
  platform::Ref<platform::GameObject> positionsPanel;         // inert
  platform::Ref<platform::GameObject> playersPositionsPanel;  // inert
  platform::Ref<platform::GameObject> skipLvlPanel;
  platform::Ref<platform::GameObject> skipBtn;
  platform::Ref<platform::GameObject> pointer;
  platform::Ref<platform::GameObject> pauseBtn;
  platform::Ref<platform::GameObject> controls;  // the on-screen controls
  platform::Ref<platform::GameObject> pickBtn;
  platform::Ref<platform::GameObject> playerhands;  // inert
  platform::Ref<platform::GameObject> openBtn;
  platform::Ref<platform::GameObject> throwBtn;
  platform::Ref<platform::GameObject> sprayBtn;
  platform::Ref<platform::GameObject> dropObject;  // inert
  platform::Ref<platform::GameObject> radar;       // inert
  platform::Ref<platform::GameObject> attackBtn;
  platform::Ref<platform::GameObject> damageImages;  // children 1..3: death overlays
  platform::Ref<platform::GameObject> beforeblood;
  platform::Ref<platform::Camera> pathCamera;  // the opening's camera

  void on_start() override;

  void Restart();
  void PopUp(platform::GameObject* obj);
  void PopDown(platform::GameObject* obj);
  void onCloseObjectives();
  /// The objectives panel has been closed into play (its OK or its skip).
  bool handover_started() const { return handoverStarted_; }
  void skipPanelOn();
  void skipLevel();
  void dontSkip();

  static void describe(platform::ClassBuilder<UIManager>& c);

 private:
  platform::Routine CloseObjectives();
  platform::Routine loadScene(std::string scene);
  platform::Routine wait();
  platform::Routine wait1();

  bool handoverStarted_ = false;
};

}  // namespace game
