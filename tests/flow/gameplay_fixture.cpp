/*
 * Builds the scenes that the level tests run in, and the world that opens them. Small helpers
 * return JSON objects, which are nested under three roots: World, HUD and Managers. Component
 * fields and button bindings refer to objects by their path from a root, so renaming or moving an
 * object means changing the paths that lead to it. The constructor registers the component
 * classes, writes the scenes and stores the level preferences before it opens the level, because
 * the level sets itself up from those preferences.
 */
#include "flow/gameplay_fixture.h"

#include <gtest/gtest.h>

#include "app/game_components.h"

namespace flow_test {

using nlohmann::json;

namespace {

json object(const std::string& name, bool active = true) { return {{"name", name}, {"active", active}}; }

// Works on a copy, so the caller has to use the returned object. On an object without components,
// the lookup creates a null entry, which push_back turns into an array; further calls append to
// it, in order.
json with_component(json o, const std::string& cls, json fields = json::object()) {
  o["components"].push_back({{"class", cls}, {"fields", std::move(fields)}});
  return o;
}

// on_click is the list of bindings, so callers put braces around even a single one.
json button(const std::string& name, json on_click) {
  return with_component(object(name), "Button", {{"onClick", std::move(on_click)}});
}

json bind(const std::string& target, const std::string& cls, const std::string& op) {
  return {{"target", target}, {"component", cls}, {"operation", op}};
}

}  // namespace

json gameplay_scene() {
  json levels = object("Levels");
  json spawns = object("PlayerSpawn");
  json enemy_spawns = object("EnemySpawns");
  json paths = object("CameraPath");
  json hands = object("Hands");
  json hand_refs = json::array();
  json enemy_spawn_refs = json::array();
  json sentences = json::array();
  // Level n uses the nth child or entry of each of these lists, so all of them need ten entries in
  // the same order.
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    // Inactive, so a level found active was switched on by the level setup.
    json level = object("Level" + n, false);
    level["children"] = {object("Target0"), object("Target1", false)};
    levels["children"].push_back(level);
    json spawn = object("Spawn" + n);
    // Position and rotation differ for each level, so that taking the wrong spawn shows in a test.
    // Level 3 spawns at x = 30, turned 90 degrees about y.
    spawn["position"] = {i * 10.0, 0.0, 1.0};
    spawn["rotation"] = {0.0, i * 30.0, 0.0};
    spawns["children"].push_back(spawn);
    json entry = object("Entry" + n);
    json first = object("Point0");
    // The enemy starts at Point0 of its level's entry. It shares x with the player's spawn but
    // lies at z = -5 instead of 1, so the two can't be mistaken for each other.
    first["position"] = {i * 10.0, 0.0, -5.0};
    entry["children"] = {first, object("Point1")};
    enemy_spawns["children"].push_back(entry);
    enemy_spawn_refs.push_back("World/EnemySpawns/Entry" + n);
    paths["children"].push_back(
        with_component(object("Path" + n, false), "CameraPathAnimator",
                       {{"camera", "HUD/PathCamera"}, {"points", {{0, 2, 0}, {1, 2, 0}}}, {"duration", 3}}));
    json hand = object("Hand" + n, false);
    // Only the hand object of level 9, the level that turns on the attack button, has an animator.
    if (i == 9) hand = with_component(hand, "Animator", {{"parameters", {{"hammerHit", false}}}});
    hands["children"].push_back(hand);
    hand_refs.push_back("World/Hands/Hand" + n);
    sentences.push_back("info " + n);
  }
  // Starts inactive; the handover to play shows it in every level but 6. The setup sets the sleep
  // parameter in level 2 only, so it has to be declared here.
  json butcher = with_component(object("Butcher", false), "Animator",
                                {{"parameters", {{"sleep", false}, {"attack", false}}}, {"layerWeights", {1, 0, 0}}});
  // The two null waypoints give the list its length without naming an object.
  butcher = with_component(butcher, "EnemySightNew",
                           {{"butcherSpawnPoints", enemy_spawn_refs}, {"waypoints", {nullptr, nullptr}}});
  // What the enemy's state steps drive; without a navigation mesh the agent only keeps its orders.
  butcher = with_component(butcher, "NavigationAgent", json::object());
  butcher = with_component(butcher, "CharacterMover", json::object());
  // The scene has no floor, so a body under gravity would fall away from the point where the setup
  // puts it.
  butcher = with_component(butcher, "Rigidbody", {{"isKinematic", true}, {"useGravity", false}});
  // The spawns turn in steps of 30 degrees, so 45 matches none of them. This shows that the enemy
  // takes only a position from its spawn point and keeps its own rotation.
  butcher["rotation"] = {0, 45, 0};
  json clips = json::array();
  // Numbered names let a test tell which clip was played, and so that entry 0 is never drawn.
  for (int i = 0; i < 6; ++i) clips.push_back({{"name", "scare" + std::to_string(i)}, {"length", 2.0}});

  json world = object("World");
  // Environment, Player, Timer and Story are inactive so that tests can see the setup or the
  // handover turn them on. Arrow is active because winning has to hide it.
  world["children"] = {levels,
                       spawns,
                       enemy_spawns,
                       paths,
                       hands,
                       object("Environment", false),
                       object("Player", false),
                       butcher,
                       object("Arrow"),
                       object("Timer", false),
                       with_component(object("Scares"), "AudioSource"),
                       with_component(object("Story", false), "soryTeller")};

  json hud = object("HUD");
  json win = object("WinPanel", false);
  json win_buttons = object("Buttons");
  // The last level hides Next, which tests find by its path below Buttons.
  win_buttons["children"] = {button("Next", {bind("Managers", "GameManager", "nextLevel")}),
                             button("Menu", {bind("Managers", "GameManager", "MainMenu")})};
  win["children"] = {win_buttons};
  json objectives = object("Objectives", false);
  objectives["children"] = {with_component(object("Line"), "Text"),
                            button("OK", {bind("HUD", "UIManager", "onCloseObjectives")})};
  json pause = with_component(object("PausePanel", false), "stopTime");
  json skip_panel = with_component(object("SkipPanel", false), "stopTime");
  json controls = object("Controls");
  json bar = with_component(
      object("Bar"), "Animator",
      {{"parameters", {{"pick", false}, {"open", false}, {"throw", false}, {"spray", false}, {"attack", false}}}});
  // Controls starts active, since the HUD hides it when the scene starts; the panels start
  // inactive and are shown by the calls under test. Fade declares FadeOut with the word trigger,
  // where the other animators declare their parameters with false.
  hud["children"] = {win,
                     objectives,
                     object("GameOver", false),
                     pause,
                     skip_panel,
                     object("SkipButton", false),
                     object("Pointer", false),
                     object("PauseButton", false),
                     controls,
                     bar,
                     object("Spray", false),
                     object("Attack", false),
                     object("Loading", false),
                     with_component(object("PathCamera"), "Camera"),
                     with_component(object("Fade"), "Animator", {{"parameters", {{"FadeOut", "trigger"}}}})};
  hud = with_component(hud, "UIManager",
                       {{"GameOverPanel", "HUD/GameOver"},
                        {"winPanel", "HUD/WinPanel"},
                        {"pausePanel", "HUD/PausePanel"},
                        {"objectives", "HUD/Objectives"},
                        {"ok", "HUD/Objectives/OK"},
                        {"skipLvlPanel", "HUD/SkipPanel"},
                        {"skipBtn", "HUD/SkipButton"},
                        {"pointer", "HUD/Pointer"},
                        {"pauseBtn", "HUD/PauseButton"},
                        {"controls", "HUD/Controls"},
                        {"sprayBtn", "HUD/Spray"},
                        {"attackBtn", "HUD/Attack"},
                        {"pathCamera", "HUD/PathCamera"}});
  // Added by hand because with_component can't write the enabled flag. The component starts
  // disabled, and the opening enables it.
  hud["components"].push_back(
      {{"class", "Objectives"}, {"enabled", false}, {"fields", {{"objectivesText", "HUD/Objectives/Line"}}}});

  // The keys have to match the component's field names exactly, odd spellings and capitals
  // included.
  json managers = with_component(object("Managers"), "GameManager",
                                 {{"Levels", "World/Levels"},
                                  {"player", "World/Player"},
                                  {"butcher", "World/Butcher"},
                                  {"playerspawnpoint", "World/PlayerSpawn"},
                                  {"HandObjects", hand_refs},
                                  {"story", "World/Story"},
                                  {"arrow", "World/Arrow"},
                                  {"horrorsounds", clips},
                                  {"horrorSoundsPlay", "World/Scares"},
                                  {"mytimer", "World/Timer"},
                                  {"buttonsAnimator", "HUD/Bar"},
                                  {"CameraPath", "World/CameraPath"},
                                  {"loading", "HUD/Loading"},
                                  {"sentence", sentences},
                                  {"environment", "World/Environment"}});
  managers = with_component(managers, "LevelChanger", {{"anim", "HUD/Fade"}});
  return {{"format", 1}, {"name", "GamePlay"}, {"objects", {world, hud, managers}}};
}

// The marker object is named after the scene, for example MainMenuMarker.
json marker_scene(const std::string& name) {
  return {{"format", 1}, {"name", name}, {"objects", {object(name + "Marker")}}};
}

GameplayWorld::GameplayWorld(int current_level, int unlocked_level, const json& scene) {
  app::register_all_components();
  fixture_.write_scene("GamePlay", scene.dump(2));
  fixture_.write_scene("MainMenu", marker_scene("MainMenu").dump());
  fixture_.write_scene("LevelSelection", marker_scene("LevelSelection").dump());
  world().preferences().set_int("CurrentLevel", current_level);
  world().preferences().set_int("UnlockedLevel", unlocked_level);
  // ASSERT macros can't be used in a constructor, so a scene that doesn't open is reported as one
  // non-fatal failure for each log line, and the test goes on.
  if (!world().open_scene("GamePlay")) {
    for (const auto& line : fixture_.log_lines()) ADD_FAILURE() << line;
  }
}

bool GameplayWorld::log_contains(const std::string& text) const { return fixture_.log_count(text) > 0; }

void GameplayWorld::advance_scaled(double seconds) { support::advance_scaled(world(), seconds); }

}  // namespace flow_test
