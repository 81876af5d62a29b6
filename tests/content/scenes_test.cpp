// The game's own scene files, run on the reference engine: each loads and
// runs cleanly, the front end leads into the level, and every level's
// opening and handover to play work on the real content.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game_components.h"
#include "enemy/EnemySightNew.h"
#include "flow/GameManager.h"
#include "flow/MenuManager.h"
#include "flow/UIManager.h"
#include "guidance/Look_At_Target.h"
#include "guidance/soryTeller.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/camera_path.h"
#include "platform/registry.h"
#include "platform/widgets.h"
#include "runtime/world.h"
#include "support/world_fixture.h"

namespace {

using game::GameManager;
using game::UIManager;
using platform::GameObject;

const std::filesystem::path content_dir = HAUNTED_CONTENT_DIR;

/// A world on the real content folder and its deployment settings, with an
/// in-memory preference store.
class ContentWorld {
 public:
  // A constructor cannot use the ASSERT macros, which return from the function. Unreadable
  // settings therefore mark the test as failed, and the world is still built.
  ContentWorld() {
    app::register_all_components();
    runtime::WorldConfig config;
    config.content_dir = content_dir;
    std::string error;
    EXPECT_TRUE(config.settings.read(content_dir / "settings.json", &error)) << error;
    world_ = std::make_unique<runtime::World>(std::move(config));
  }

  runtime::World& world() { return *world_; }
  platform::PreferenceStore& prefs() { return world_->preferences(); }

  /// Opens a scene file; on refusal the loader's lines become the failure.
  bool open(const std::string& name) {
    // The result goes back to the caller, whose own ASSERT must end the test. The failures added
    // here only carry the reasons.
    const bool ok = world_->open_scene(name);
    if (!ok) {
      for (const auto& line : world_->log().lines()) ADD_FAILURE() << line.text;
    }
    return ok;
  }

  // Returning a reference leaves no way to report a missing object with an assertion, so it
  // throws. The test framework turns the exception into a failure that shows the path and the
  // current scene.
  GameObject& object(const std::string& path) {
    GameObject* o = world_->find(path);
    if (o == nullptr) throw std::runtime_error("no object at '" + path + "' in " + world_->current_scene());
    return *o;
  }
  // An object that is on itself but sits under a switched-off parent counts as inactive. An
  // unknown path throws and is not reported as inactive.
  bool active(const std::string& path) { return object(path).active_in_hierarchy(); }

  /// Presses the button and runs the frame that delivers the press.
  void click(GameObject& button) {
    world_->queue_click(button);
    world_->step();
  }
  void click(const std::string& path) { click(object(path)); }

  /// Steps frames until the objectives panel's OK button is up, as a player
  /// waits for it; false when it never comes within `seconds`.
  bool wait_for_ok(double seconds = 10.0) {
    const double end = world_->clock().unscaled_time() + seconds;
    while (!UIManager::instance->ok->active_in_hierarchy() && world_->clock().unscaled_time() < end) world_->step();
    return UIManager::instance->ok->active_in_hierarchy();
  }

  /// Steps frames until `seconds` of scaled time have passed since now.
  void advance_scaled(double seconds) { support::advance_scaled(*world_, seconds); }

  /// Log lines that show broken content: missing references, refused scene
  /// loads, animator parameters the scene lacks, ignored clicks.
  std::vector<std::string> problems() const {
    std::vector<std::string> out;
    for (const auto& line : world_->log().lines()) {
      // The marks are plain substrings of the log text, so rewording a message in the engine would
      // silently stop it from being caught here. The break keeps a line that matches two marks
      // from being listed twice.
      for (const char* mark : {"MissingReference", "scene load refused", "does not exist", "is not a", "ignored"}) {
        if (line.text.find(mark) != std::string::npos) {
          out.push_back(line.text);
          break;
        }
      }
    }
    return out;
  }

 private:
  // Held by pointer because the settings have to be read into the configuration before the world
  // can be built from it.
  std::unique_ptr<runtime::World> world_;
};

// No lines give an empty string, so a test can compare the result with "" and have a failure print
// the offending lines in full.
std::string join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// The walk starts at the object itself, so an object counts as its own descendant.
bool is_descendant(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
    if (p == &ancestor) return true;
  }
  return false;
}

float distance_to(const GameObject& o, platform::Vec3 p) { return platform::distance(o.transform().position(), p); }

// A quaternion and its negative describe the same rotation, hence the absolute value. The dot
// product is the cosine of half the angle between them, so the limit allows about half a degree.
bool same_rotation(platform::Quat a, platform::Quat b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f; }

// Every scene file ----------------------------------------------------------------------

/// Every scene file the content folder ships, by name: a scene added there is
/// loaded by the tests below without a list to edit.
std::vector<std::string> shipped_scenes() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(content_dir / "scenes")) {
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class SceneFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(SceneFiles, LoadsAndRunsItsFirstFramesCleanly) {
  ContentWorld w;
  ASSERT_TRUE(w.open(GetParam()));
  EXPECT_EQ(w.world().current_scene(), GetParam());
  // The scene name is checked again after these frames because a scene may leave by itself. Splash
  // does so at 2.5 s, and ten frames must stay short of that.
  w.world().step_frames(10);
  EXPECT_EQ(w.world().current_scene(), GetParam());
  EXPECT_EQ(join(w.problems()), "");
}

INSTANTIATE_TEST_SUITE_P(Content, SceneFiles, ::testing::ValuesIn(shipped_scenes()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(SceneFiles, TheListIsReadFromTheContentFolder) {
  const std::vector<std::string> scenes = shipped_scenes();
  for (const char* scene : {"Splash", "MainMenu", "LevelSelection", "GamePlay"}) {
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), scene), scenes.end()) << scene;
  }
}

// Every class the game registers is placed by some shipped scene: a class no
// scene carries is behaviour no player can reach.
TEST(SceneFiles, EveryGameClassIsPlacedBySomeScene) {
  std::map<std::string, std::set<std::string>> scenes_of;  // class -> scenes carrying it
  for (const std::string& scene : shipped_scenes()) {
    ContentWorld w;
    ASSERT_TRUE(w.open(scene));
    w.world().for_each_object([&](GameObject& o) {
      for (const auto& c : o.components()) scenes_of[c->class_name()].insert(scene);
    });
  }
  std::vector<std::string> unplaced;
  std::size_t game_classes = 0;
  for (const platform::ClassInfo* info : platform::registry().classes()) {
    if (info->registered_in().starts_with("src/platform/")) continue;  // engine classes
    ++game_classes;
    if (!scenes_of.contains(info->name())) unplaced.push_back(info->name() + " (" + info->registered_in() + ")");
  }
  EXPECT_GT(game_classes, 0u) << "no game class registered: the filter above no longer matches";
  EXPECT_EQ(join(unplaced), "");
}

TEST(SceneFiles, DeploymentSettingsArePlaceholdersOfTheRightForm) {
  runtime::SettingsFile settings;
  std::string error;
  ASSERT_TRUE(settings.read(content_dir / "settings.json", &error)) << error;
  EXPECT_EQ(settings.get("store.host"), "play.google.com");
  EXPECT_FALSE(settings.get("store.developer_name").empty());
  const std::string interstitial = settings.get("ads.admob.interstitial_id");
  EXPECT_EQ(interstitial.size(), 38u);
  EXPECT_EQ(interstitial.rfind("ca-app-pub-", 0), 0u);
  // The set holds the prefix's letters, the dash, the slash and zero, so any other digit in the
  // identifier fails.
  EXPECT_EQ(interstitial.find_first_not_of("ca-pub0/"), std::string::npos) << "not a zero placeholder";
  for (const char* key : {"ads.chartboost.android.app_id", "ads.chartboost.android.app_signature"}) {
    const std::string value = settings.get(key);
    // An empty value has no character outside the set either and would pass here, which is why
    // both lengths are checked after the loop.
    EXPECT_EQ(value.find_first_not_of("0"), std::string::npos) << key << " is not a zero placeholder";
  }
  EXPECT_EQ(settings.get("ads.chartboost.android.app_id").size(), 24u);
  EXPECT_EQ(settings.get("ads.chartboost.android.app_signature").size(), 40u);
}

// Front end -------------------------------------------------------------------------------

TEST(SplashScene, LeavesForTheMainMenuAfterTwoAndAHalfSeconds) {
  ContentWorld w;
  ASSERT_TRUE(w.open("Splash"));
  w.world().step();  // the scene starts
  const double start = w.world().clock().time();
  // Stepping can overshoot by up to a frame, so the wait stops a little short of 2.5 s to catch
  // the scene still in place.
  w.advance_scaled(2.48);
  EXPECT_EQ(w.world().current_scene(), "Splash");
  // The loop ends at the change, so the clock read below is that of the first frame in the new
  // scene. The bound of five makes a splash that never leaves fail instead of hanging.
  for (int i = 0; i < 5 && w.world().current_scene() == "Splash"; ++i) w.world().step();
  EXPECT_EQ(w.world().current_scene(), "MainMenu");
  // Loaded at 2.5 s, replaced at the start of the next frame.
  EXPECT_LE(w.world().clock().time() - start, 2.5 + 2 * w.world().frame_time() + 1e-6);
  EXPECT_TRUE(w.active("Environment"));
  EXPECT_EQ(join(w.problems()), "");
}

TEST(SplashScene, BringsTheAdComponentsThatServeTheWholeRun) {
  ContentWorld w;
  ASSERT_TRUE(w.open("Splash"));
  w.advance_scaled(2.6);
  ASSERT_EQ(w.world().current_scene(), "MainMenu");
  EXPECT_NE(w.world().find("Ads"), nullptr) << "the ad components did not survive the scene change";
  EXPECT_EQ(w.world().device().sleep_timeout(), platform::Device::never_sleep);
  // The main menu's play hook asks the registered ad component for an interstitial.
  w.click("Canvas/Play");
  // The press is handled in the click's own frame, and the scene is replaced in the following one.
  w.world().step();
  EXPECT_EQ(w.world().current_scene(), "LevelSelection");
  std::vector<std::string> kinds;
  for (const auto& r : w.world().ads().requests()) kinds.push_back(r.kind);
  // The whole list is compared, order included, so a second initialisation after the scene change
  // would fail as surely as a missing interstitial.
  EXPECT_EQ(kinds, (std::vector<std::string>{"initialise", "interstitial"}));
  EXPECT_EQ(join(w.problems()), "");
}

TEST(MainMenuScene, ButtonsAndTheSensitivitySliderReachTheMenu) {
  ContentWorld w;
  ASSERT_TRUE(w.open("MainMenu"));
  w.world().step();
  auto& menu = w.object("Menu").need_component<game::MenuManager>();
  EXPECT_TRUE(menu.Environment->active_in_hierarchy());
  ASSERT_TRUE(menu.SensitivitSlider);
  EXPECT_TRUE(is_descendant(menu.SensitivitSlider->game_object(), *menu.settingsPanel));
  EXPECT_TRUE(menu.settingsPanel->active_in_hierarchy());

  // The value goes in as a player's drag would, so the check covers the scene's link from slider
  // to menu. No frame runs in between: the preference has to be written at once.
  menu.SensitivitSlider->set_value_from_user(2.25f);
  EXPECT_FLOAT_EQ(w.prefs().get_float("Sensitivity"), 2.25f);

  w.click("Canvas/MoreGames");
  w.click("Canvas/RateUs");
  const auto& opened = w.world().device().opened_addresses();
  ASSERT_EQ(opened.size(), 2u);
  // Only the start of this address is fixed, since the developer's name after it comes from the
  // deployment settings. The second address is compared whole, with the device's own application
  // identifier.
  EXPECT_EQ(opened[0].rfind("https://play.google.com/store/apps/developer?id=", 0), 0u) << opened[0];
  EXPECT_EQ(opened[1], "https://play.google.com/store/apps/details?id=" + w.world().device().application_identifier());

  w.click("Canvas/Play");
  // The menu belongs to the scene being left, so this is the last use of it before the step that
  // replaces the scene.
  EXPECT_TRUE(menu.loading->active_in_hierarchy());
  w.world().step();
  EXPECT_EQ(w.world().current_scene(), "LevelSelection");
  w.world().step_frames(3);
  EXPECT_EQ(join(w.problems()), "");
}

TEST(LevelSelectionScene, UnlocksTheButtonsUpToTheUnlockedLevel) {
  // The values are the first level only, one in the middle, and the last level.
  for (int unlocked : {0, 4, 9}) {
    ContentWorld w;
    // Written before the scene opens, so that code reading it while the scene loads or starts sees
    // this value.
    w.prefs().set_int("UnlockedLevel", unlocked);
    ASSERT_TRUE(w.open("LevelSelection"));
    w.world().step();
    for (int i = 0; i < 10; ++i) {
      GameObject& button = w.object("Canvas/Levels/Level" + std::to_string(i));
      // With level 4 unlocked, buttons 0 to 4 can be pressed and 5 to 9 cannot. The image on child
      // 0 is the exact opposite, shown on 5 to 9.
      EXPECT_EQ(button.need_component<platform::Button>().interactable, i <= unlocked) << unlocked << " " << i;
      EXPECT_EQ(button.child(0).need_component<platform::Image>().enabled(), i > unlocked) << unlocked << " " << i;
      EXPECT_FALSE(button.child(1).active_self()) << i;
    }
    EXPECT_TRUE(w.object("LevelSelection").need_component<platform::AudioSource>().is_playing());
    EXPECT_EQ(join(w.problems()), "");
  }
}

TEST(LevelSelectionScene, ChoosingALevelStoresItAndLoadsGamePlayBehindTheProgressBar) {
  ContentWorld w;
  w.prefs().set_int("UnlockedLevel", 3);
  ASSERT_TRUE(w.open("LevelSelection"));
  w.world().step();
  // Level 2 lies below the unlocked level 3, so the button is pressable. This one click stores the
  // choice, highlights it and starts the load, without Play being pressed.
  w.click("Canvas/Levels/Level2");
  EXPECT_EQ(w.prefs().get_int("CurrentLevel"), 2);
  EXPECT_TRUE(w.active("Canvas/Levels/Level2/Highlight"));
  EXPECT_TRUE(w.object("Canvas/Play").need_component<platform::Button>().interactable);
  EXPECT_TRUE(w.active("Canvas/Loading"));
  auto& bar = w.object("Canvas/Loading/Progress").need_component<platform::Slider>();
  float progress = bar.value;
  for (int i = 0; i < 20 && w.world().current_scene() == "LevelSelection"; ++i) {
    // The value is copied before the step because the step may replace the scene and take the bar
    // with it. What remains after the loop is the bar's reading in the last frame before the
    // change, which has to be full.
    progress = bar.value;
    w.world().step();
  }
  EXPECT_FLOAT_EQ(progress, 1.0f);
  ASSERT_EQ(w.world().current_scene(), "GamePlay");
  // The level manager takes its level from the stored choice when the new scene starts, so it is
  // read only after this frame.
  w.world().step();
  EXPECT_EQ(GameManager::instance->currentLevel, 2);
  EXPECT_EQ(join(w.problems()), "");
}

TEST(LevelSelectionScene, BackAndPlayLeaveForTheirScenes) {
  struct Case {
    const char* button;
    const char* scene;
  };
  for (const Case& c : {Case{"Canvas/Back", "MainMenu"}, Case{"Canvas/Play", "GamePlay"}}) {
    ContentWorld w;
    ASSERT_TRUE(w.open("LevelSelection"));
    w.world().step();
    // Play is usable once a level has been chosen.
    w.object("Canvas/Play").need_component<platform::Button>().interactable = true;
    w.click(c.button);
    EXPECT_TRUE(w.active("Canvas/Loading")) << c.button;
    // The load takes several frames, so the loop waits for the change, and 20 frames is the limit
    // before it counts as a failure.
    for (int i = 0; i < 20 && w.world().current_scene() == "LevelSelection"; ++i) w.world().step();
    EXPECT_EQ(w.world().current_scene(), c.scene) << c.button;
    w.world().step_frames(2);
    EXPECT_EQ(join(w.problems()), "") << c.button;
  }
}

// Every level's opening and handover ------------------------------------------------------

class GamePlayLevel : public ::testing::TestWithParam<int> {};

TEST_P(GamePlayLevel, OpensAtItsSpawnPointsAndHandsOverOneSecondAfterOk) {
  const int level = GetParam();
  ContentWorld w;
  w.prefs().set_int("CurrentLevel", level);
  ASSERT_TRUE(w.open("GamePlay"));
  w.world().step();  // the scene starts
  GameManager& gm = GameManager::instance.need();
  UIManager& ui = UIManager::instance.need();

  // Only this level's content is on; the player and the enemy wait off.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(gm.Levels->child(i).active_self(), i == level) << i;
  EXPECT_TRUE(gm.environment->active_in_hierarchy());
  EXPECT_FALSE(gm.player->active_self());
  EXPECT_FALSE(gm.butcher->active_self());
  EXPECT_FALSE(ui.controls->active_in_hierarchy());
  EXPECT_FALSE(ui.objectives->active_in_hierarchy());
  const GameObject& spawn = gm.playerspawnpoint->child(level);
  EXPECT_LT(distance_to(*gm.player, spawn.transform().position()), 1e-4f);
  EXPECT_TRUE(same_rotation(gm.player->transform().rotation(), spawn.transform().rotation()));
  const auto& enemy_spawns = gm.butcher->need_component<game::EnemySightNew>().butcherSpawnPoints;
  ASSERT_EQ(enemy_spawns.size(), 10u);
  EXPECT_LT(distance_to(*gm.butcher, enemy_spawns[static_cast<std::size_t>(level)]->child(0).transform().position()),
            1e-4f);
  EXPECT_EQ(gm.anim->get_bool("sleep"), level == 2);

  // One frame later: the objectives panel with the level's fly-through, or first the story.
  w.world().step();
  GameObject& path = gm.CameraPath->child(level);
  // The OK button stays hidden until the opening brings it up, or the lines
  // that show it would do nothing.
  EXPECT_FALSE(ui.ok->active_self());
  if (level == 0) {
    EXPECT_TRUE(gm.story->game_object().active_in_hierarchy());
    EXPECT_FALSE(ui.objectives->active_in_hierarchy());
    EXPECT_FALSE(path.active_self());
    ASSERT_TRUE(gm.story->Continue);
    w.click(*gm.story->Continue);
    EXPECT_FALSE(gm.story->game_object().active_in_hierarchy());
  }
  EXPECT_TRUE(ui.objectives->active_in_hierarchy());
  EXPECT_FALSE(gm.story->game_object().active_in_hierarchy());
  EXPECT_TRUE(path.active_in_hierarchy());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(gm.CameraPath->child(i).active_self(), i == level) << i;
  auto& fly = path.need_component<platform::CameraPathAnimator>();
  EXPECT_EQ(fly.camera.get(), &ui.pathCamera->game_object());
  EXPECT_LT(distance_to(*fly.camera, fly.points.front()), 0.5f);
  EXPECT_TRUE(ui.pathCamera->game_object().active_in_hierarchy());

  // The OK button sits on the objectives panel and comes up during the
  // fly-through, which ends on the level's task, not on a hiding hint.
  ASSERT_TRUE(is_descendant(*ui.ok, *ui.objectives));
  ASSERT_TRUE(w.wait_for_ok(fly.duration)) << "the opening never shows the OK button";
  w.advance_scaled(std::max(0.0, static_cast<double>(fly.duration) - fly.elapsed()) + 0.1);
  const std::string task = ui.objectives->find_descendant("ObjectiveText")->need_component<platform::Text>().text;
  for (const char* hint : {"Hide here.", "Hide here", "hide here"}) EXPECT_NE(task, hint) << "level " << level;
  // No level holds a laptop, so none may be told to turn one on.
  for (const auto& event : fly.events) {
    const nlohmann::json calls = platform::FieldCodec<platform::CameraPathEvent>::write(event);
    EXPECT_EQ(calls.dump().find("\"objectives2to1\""), std::string::npos) << "level " << level << ": " << calls.dump();
  }
  // The handover comes 1 s after OK.
  w.click(*ui.ok);
  w.advance_scaled(0.98);
  EXPECT_TRUE(ui.objectives->active_in_hierarchy());
  EXPECT_FALSE(gm.player->active_self());
  w.advance_scaled(0.02);
  EXPECT_FALSE(ui.objectives->active_in_hierarchy());
  EXPECT_TRUE(gm.player->active_in_hierarchy());
  EXPECT_TRUE(ui.controls->active_in_hierarchy());
  EXPECT_TRUE(ui.pointer->active_in_hierarchy());
  EXPECT_TRUE(ui.pauseBtn->active_in_hierarchy());
  EXPECT_FALSE(ui.pathCamera->game_object().active_in_hierarchy());
  EXPECT_EQ(ui.skipBtn->active_in_hierarchy(), level != 9);
  EXPECT_EQ(gm.mytimer->active_in_hierarchy(), level == 2);
  EXPECT_EQ(gm.HandObjects.at(2)->active_in_hierarchy(), level == 3);
  EXPECT_EQ(gm.butcher->active_in_hierarchy(), level != 6);
  EXPECT_EQ(gm.HandObjects.at(9)->active_in_hierarchy(), level == 9);
  EXPECT_EQ(ui.attackBtn->active_in_hierarchy(), level == 9);
  EXPECT_EQ(gm.buttonsAnimator->get_bool("attack"), level == 9);
  EXPECT_EQ(ui.winPanel->child(0).child(0).active_self(), level != 9);
  // The guide arrow comes on with the player, aims at child 0 of the level's
  // content and turns to it.
  auto& arrow = gm.arrow->need_component<game::Look_At_Target>();
  ASSERT_TRUE(arrow.runs());
  GameObject& goal = gm.Levels->child(level).child(0);
  w.world().step();  // its start step
  EXPECT_EQ(arrow.target.get(), &goal) << arrow.target.label_text();
  const platform::Vec3 to_goal = glm::normalize(goal.transform().position() - arrow.transform().position());
  EXPECT_GT(glm::dot(arrow.transform().forward(), to_goal), 0.99999f);
  // The hand-held model of the level has what its actions will drive: the
  // spray can its effect (child 2) and "spray", the book "destroy", the hammer "hammerHit".
  const std::map<int, const char*> hand_parameter = {{1, "spray"}, {2, "destroy"}, {3, "destroy"},
                                                     {6, "spray"}, {7, "spray"},   {9, "hammerHit"}};
  if (auto it = hand_parameter.find(level); it != hand_parameter.end()) {
    auto* hand = gm.HandKey->get_component<platform::Animator>();
    ASSERT_NE(hand, nullptr) << gm.HandKey->path();
    EXPECT_NE(hand->find(it->second), nullptr) << gm.HandKey->path() << " lacks " << it->second;
    if (std::string(it->second) == "spray") {
      EXPECT_GE(gm.HandKey->child_count(), 3u);
    }
  }
  if (level == 3) {
    EXPECT_EQ(gm.HandObjects.at(2).get(), gm.HandKey.get());
  }

  // Play runs on: the fly-through ends, the first ambient scare plays.
  w.advance_scaled(10.0);
  EXPECT_EQ(gm.horrorSoundsPlay->play_count(), 1u);
  EXPECT_EQ(join(w.problems()), "");
}

// The upper end is left out, so this covers levels 0 to 9.
INSTANTIATE_TEST_SUITE_P(Levels, GamePlayLevel, ::testing::Range(0, 10));

// The in-level HUD on the real content ------------------------------------------------------

/// GamePlay in level 1 (level 1 unlocked), handed over to play.
void play_level_one(ContentWorld& w) {
  w.prefs().set_int("CurrentLevel", 1);
  w.prefs().set_int("UnlockedLevel", 1);
  ASSERT_TRUE(w.open("GamePlay"));
  w.world().step_frames(2);
  ASSERT_TRUE(w.wait_for_ok());
  w.click(*UIManager::instance->ok);
  w.advance_scaled(1.0);
  ASSERT_TRUE(GameManager::instance->player->active_in_hierarchy());
}

// Inside an information zone the lit bulb shows, outside it the unlit one.
TEST(GamePlayScene, AnInformationZoneLightsTheBulb) {
  ContentWorld w;
  play_level_one(w);  // the player stands in the level's zone from the handover on
  const auto shown = [] {
    std::vector<std::string> sprites;
    for (const auto& bulb : GameManager::instance->bulb) {
      if (bulb->enabled() && bulb->game_object().active_in_hierarchy()) sprites.push_back(bulb->sprite);
    }
    return sprites;
  };
  w.world().step();
  EXPECT_EQ(shown(), std::vector<std::string>{"ui/bulb_on"});
  GameManager::instance->player->transform().set_position({8, 1, -8});  // the dining room, outside the zone
  w.world().step_frames(3);
  EXPECT_EQ(shown(), std::vector<std::string>{"ui/bulb_off"});
}

TEST(GamePlayScene, PauseAndSkipOffersFreezeTheGameAndGiveItBack) {
  struct Case {
    const char* open;  // the HUD button that opens the panel
    const char* panel;
    const char* close;  // the panel's button that gives the game back
  };
  for (const Case& c : {Case{"HUD/PauseButton", "HUD/PausePanel", "HUD/PausePanel/Resume"},
                        Case{"HUD/SkipButton", "HUD/SkipLevelPanel", "HUD/SkipLevelPanel/DontSkip"}}) {
    ContentWorld w;
    play_level_one(w);
    UIManager& ui = *UIManager::instance;
    w.click(c.open);
    EXPECT_TRUE(w.active(c.panel)) << c.open;
    EXPECT_FALSE(ui.controls->active_in_hierarchy()) << c.open;
    EXPECT_EQ(w.world().clock().time_scale(), 0.0f) << c.open;
    // Scaled time stands still while the panel is open, so the wait is counted in frames and not
    // in scaled seconds.
    w.world().step_frames(5);
    w.click(c.close);
    EXPECT_FALSE(w.active(c.panel)) << c.close;
    EXPECT_TRUE(ui.controls->active_in_hierarchy()) << c.close;
    // Closing the panel also has to bring back the button that opened it, so that it can be used
    // again.
    EXPECT_TRUE(w.active(c.open)) << c.close;
    EXPECT_EQ(w.world().clock().time_scale(), 1.0f) << c.close;
    EXPECT_EQ(w.world().mixer().master_volume(), 1.0f) << c.close;
    EXPECT_EQ(join(w.problems()), "") << c.open;
  }
}

TEST(GamePlayScene, PanelButtonsLeaveTheLevelForTheirScenes) {
  struct Case {
    const char* name;
    std::function<void(ContentWorld&)> show;  // brings the panel up
    const char* button;
    const char* scene;
    int level_after;
  };
  // The winning and losing sequences are started directly on the manager, which spares the test
  // from playing the level to its end.
  auto win = [](ContentWorld&) { GameManager::instance->gameWinPanel(); };
  // The losing sequence shows its panel 4 s after the death.
  auto lose = [](ContentWorld& w) {
    GameManager::instance->gameLose();
    w.advance_scaled(4.0);
  };
  const std::vector<Case> cases = {
      {"win, next level", win, "HUD/WinPanel/Buttons/Next", "GamePlay", 2},
      {"win, main menu", win, "HUD/WinPanel/Buttons/MainMenu", "MainMenu", 1},
      {"game over, restart", lose, "HUD/GameOverPanel/Restart", "GamePlay", 1},
      {"game over, main menu", lose, "HUD/GameOverPanel/MainMenu", "MainMenu", 1},
      {"pause, main menu", [](ContentWorld& w) { w.click("HUD/PauseButton"); }, "HUD/PausePanel/MainMenu", "MainMenu",
       1},
      {"skip offer, skip", [](ContentWorld& w) { w.click("HUD/SkipButton"); }, "HUD/SkipLevelPanel/Skip", "GamePlay",
       2},
  };
  for (const Case& c : cases) {
    ContentWorld w;
    play_level_one(w);
    c.show(w);
    // Restarting goes from GamePlay to GamePlay, where the scene's name would show no difference,
    // so the number of scene changes is watched instead.
    const auto changes = w.world().scene_changes();
    w.click(c.button);
    for (int i = 0; i < 100 && w.world().scene_changes() == changes; ++i) w.world().step();
    EXPECT_EQ(w.world().scene_changes(), changes + 1) << c.name;
    EXPECT_EQ(w.world().current_scene(), c.scene) << c.name;
    // Starting from level 1, next and skip store 2, while restart and the ways to the main menu
    // leave 1 in place.
    EXPECT_EQ(w.prefs().get_int("CurrentLevel"), c.level_after) << c.name;
    // Some of these panels freeze the game, as pausing does, and the freeze must not carry over
    // into the scene that follows.
    EXPECT_EQ(w.world().clock().time_scale(), 1.0f) << c.name;
    w.world().step_frames(2);
    if (std::string(c.scene) == "GamePlay") {
      // After a reload the instance is looked up afresh, so it is the new scene's manager that is
      // asked for its level.
      EXPECT_EQ(GameManager::instance->currentLevel, c.level_after) << c.name;
    }
    EXPECT_EQ(join(w.problems()), "") << c.name;
  }
}

TEST(GamePlayScene, AmbientScaresDrawFiveDistinctClipsFromTheScene) {
  ContentWorld w;
  w.prefs().set_int("CurrentLevel", 4);
  ASSERT_TRUE(w.open("GamePlay"));
  w.world().step();
  GameManager& gm = *GameManager::instance;
  std::set<std::string> played;
  // If five clips are drawn evenly, the chance that 200 draws leave one out is about 2 in 10 to
  // the 19th, so the exact count below does not depend on luck.
  for (int i = 0; i < 200; ++i) {
    gm.soundsPlay();
    played.insert(gm.horrorSoundsPlay->last_played().name);
  }
  EXPECT_EQ(played.size(), 5u);
  // Four clips and one draw without a name would also make five entries, so the empty name is
  // ruled out separately.
  EXPECT_FALSE(played.contains(""));
  EXPECT_EQ(join(w.problems()), "");
}

TEST(GamePlayScene, LosingFadesOutThenShowsTheGameOverPanel) {
  ContentWorld w;
  play_level_one(w);
  UIManager& ui = *UIManager::instance;
  GameManager::instance->gameLose();
  w.advance_scaled(1.0);
  // One second in, the fade has been asked for but the panel still waits. The 3 s that follow
  // complete the four-second delay.
  EXPECT_TRUE(w.object("HUD/Fade").need_component<platform::Animator>().is_trigger_set("FadeOut"));
  EXPECT_FALSE(ui.GameOverPanel->active_in_hierarchy());
  w.advance_scaled(3.0);
  EXPECT_TRUE(ui.GameOverPanel->active_in_hierarchy());
  EXPECT_EQ(join(w.problems()), "");
}

}  // namespace
