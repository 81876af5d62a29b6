/*
 * Opens the level buttons up to the stored "UnlockedLevel" and leaves for another scene by one of
 * three exits. A chosen level is written to "CurrentLevel" before the game scene is loaded. All
 * exits raise the loading panel and start the same routine, which moves the progress bar once a
 * frame.
 */
#include "flow/LevelSelection.h"

#include "platform/services.h"

namespace game {

void LevelSelection::on_start() {
  LvlSelectionSound = get_component<platform::AudioSource>();
  LvlSelectionSound->play();
  auto& prefs = platform::preferences();
  // The bound is read again at every step, as the stored value may change.
  for (int i = 0; i <= prefs.get_int("UnlockedLevel"); ++i) {
    // The bound is inclusive: a stored 2 opens children 0, 1 and 2, so `levels` needs one child
    // more than the stored number.
    platform::GameObject& button = levels->child(i);
    button.need_component<platform::Button>().interactable = true;
    button.child(0).need_component<platform::Image>().set_enabled(false);
  }
}

// Leaves "CurrentLevel" untouched, so the level stored last is played.
void LevelSelection::Play() {
  loading->set_active(true);
  start_routine("loadScene", loadScene("GamePlay"));
}

void LevelSelection::Back() {
  loading->set_active(true);
  start_routine("loadScene", loadScene("MainMenu"));
}

void LevelSelection::PlayLvl(int lvl) {
  auto& prefs = platform::preferences();
  prefs.set_int("CurrentLevel", lvl);
  // Clearing comes before lighting, because `lvl` may lie in the cleared range and would lose its
  // highlight in the other order.
  for (int i = 0; i <= prefs.get_int("UnlockedLevel"); ++i) levels->child(i).child(1).set_active(false);
  levels->child(lvl).child(1).set_active(true);
  playBtn->interactable = true;
  loading->set_active(true);
  start_routine("loadScene", loadScene("GamePlay"));
}

platform::Routine LevelSelection::loadScene(std::string sceneName) {
  const auto load = platform::scenes().load_in_background(sceneName);
  // A load reports up to 0.9 before it activates; the bar is full at 0.9.
  while (!load->done()) {
    // A progress of 0.45 gives 0.5; the clamp holds the bar at 1 once progress passes 0.9.
    sliderBar->set_value(platform::clamp01(load->progress() / 0.9f));
    co_await platform::next_frame();
  }
}

void LevelSelection::describe(platform::ClassBuilder<LevelSelection>& c) {
  c.summary("The level selection screen: unlocked level buttons and the background load of a level");
  c.field("levels", &LevelSelection::levels)
      .field("loading", &LevelSelection::loading)
      .field("sliderBar", &LevelSelection::sliderBar)
      .field("playBtn", &LevelSelection::playBtn)
      .field("LvlSelectionSound", &LevelSelection::LvlSelectionSound)
      .operation("Play", &LevelSelection::Play)
      .operation("Back", &LevelSelection::Back)
      .operation("PlayLvl", &LevelSelection::PlayLvl);
}

}  // namespace game
