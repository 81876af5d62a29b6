// The main menu and the level selection.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/game_components.h"
#include "flow/LevelSelection.h"
#include "flow/MenuManager.h"
#include "flow/percent_encode.h"
#include "platform/audio_source.h"
#include "platform/widgets.h"
#include "runtime/world.h"
#include "support/world_fixture.h"

namespace {

using nlohmann::json;

json object(const std::string& name, bool active = true) { return {{"name", name}, {"active", active}}; }

// Every level button starts out locked, so an interactable one was unlocked by the LevelSelection
// component. Each button passes its own index to PlayLvl, which makes the order of the children
// the level number.
json level_selection_scene() {
  json levels = object("Levels");
  for (int i = 0; i < 10; ++i) {
    json button = object("Level" + std::to_string(i));
    json on_click = json::array();
    on_click.push_back({{"target", "Menu"}, {"component", "LevelSelection"}, {"operation", "PlayLvl"}, {"arg", i}});
    json fields = {{"interactable", false}, {"onClick", on_click}};
    button["components"] = json::array();
    button["components"].push_back({{"class", "Button"}, {"fields", fields}});
    json lock = object("Lock");
    lock["components"] = {{{"class", "Image"}}};
    // Lock has to stay the first child: the unlock test reads it as child 0. Highlight is found by
    // its path.
    button["children"] = {lock, object("Highlight", false)};
    levels["children"].push_back(button);
  }
  json loading = object("Loading", false);
  json bar = object("Bar");
  bar["components"] = {{{"class", "Slider"}}};
  loading["children"] = {bar};
  json play = object("Play");
  // Disabled until a level has been chosen.
  play["components"] = {{{"class", "Button"}, {"fields", {{"interactable", false}}}}};
  json menu = object("Menu");
  menu["components"] = {
      {{"class", "AudioSource"}, {"fields", {{"clip", {{"name", "music"}, {"length", 30}}}}}},
      {{"class", "LevelSelection"},
       {"fields", {{"levels", "Levels"}, {"loading", "Loading"}, {"sliderBar", "Loading/Bar"}, {"playBtn", "Play"}}}}};
  return {{"format", 1}, {"name", "LevelSelection"}, {"objects", {levels, loading, play, menu}}};
}

// The slider's binding has no fixed argument, unlike the level buttons: setSensitivity receives
// the value that the slider reports.
json main_menu_scene() {
  json slider = object("Sensitivity");
  slider["components"] = {
      {{"class", "Slider"},
       {"fields",
        {{"onValueChanged", {{{"target", "Menu"}, {"component", "MenuManager"}, {"operation", "setSensitivity"}}}}}}}};
  json menu = object("Menu");
  menu["components"] = {{{"class", "MenuManager"},
                         {"fields",
                          {{"loading", "Loading"},
                           {"settingsPanel", "Settings"},
                           {"SensitivitSlider", "Settings/Sensitivity"},
                           {"Environment", "Environment"}}}}};
  json settings = object("Settings");
  settings["children"] = {slider};
  return {{"format", 1},
          {"name", "MainMenu"},
          {"objects", {object("Loading", false), object("Environment", false), settings, menu}}};
}

// A world with the three scenes that the menus move between, and with the unlocked level stored
// before any of them is opened.
class Menus {
 public:
  // The callback moves app_id through a reference, so it may run only once and only while this
  // constructor is running.
  explicit Menus(int unlocked, std::string app_id = "com.example.haunted")
      : fixture_([&](runtime::WorldConfig& config) { config.application_identifier = std::move(app_id); }) {
    app::register_all_components();
    fixture_.write_scene("LevelSelection", level_selection_scene().dump());
    fixture_.write_scene("MainMenu", main_menu_scene().dump());
    // Only has to be loadable. It carries no name field, yet the tests expect current_scene to
    // report GamePlay after the load.
    fixture_.write_scene("GamePlay", R"({"format": 1, "objects": [{"name": "Level"}]})");
    world().preferences().set_int("UnlockedLevel", unlocked);
  }
  runtime::World& world() { return fixture_.world(); }
  platform::GameObject& at(const std::string& path) { return fixture_.object(path); }

 private:
  support::WorldFixture fixture_;
};

TEST(LevelSelection, UnlocksTheButtonsUpToTheStoredLevel) {
  // The lowest, a middle and the highest value. With 4, buttons 0 to 4 can be pressed and 5 to 9
  // still show their lock.
  for (int unlocked : {0, 4, 9}) {
    Menus m(unlocked);
    ASSERT_TRUE(m.world().open_scene("LevelSelection"));
    m.world().step();
    for (int i = 0; i < 10; ++i) {
      auto& button = m.at("Levels/Level" + std::to_string(i));
      EXPECT_EQ(button.need_component<platform::Button>().interactable, i <= unlocked) << unlocked << " " << i;
      EXPECT_EQ(button.child(0).need_component<platform::Image>().enabled(), i > unlocked) << unlocked << " " << i;
    }
    // The music starts once, together with the scene.
    EXPECT_EQ(m.at("Menu").need_component<platform::AudioSource>().play_count(), 1u);
  }
}

TEST(LevelSelection, ChoosingALevelStoresItMovesTheHighlightAndFillsTheBarToTheLoad) {
  Menus m(5);
  ASSERT_TRUE(m.world().open_scene("LevelSelection"));
  m.world().step();
  // Stale highlights, the highest unlocked level's among them.
  m.at("Levels/Level2/Highlight").set_active(true);
  m.at("Levels/Level5/Highlight").set_active(true);
  // A queued click is handled in the next step. Level 3 accepts it because levels up to 5 are
  // unlocked.
  m.world().queue_click(m.at("Levels/Level3"));
  m.world().step();
  EXPECT_EQ(m.world().preferences().get_int("CurrentLevel"), 3);
  std::vector<int> highlighted;
  // Collects every highlight still on among the unlocked levels; only 3 may remain, so both stale
  // ones have to be cleared.
  for (int i = 0; i <= 5; ++i) {
    if (m.at("Levels/Level" + std::to_string(i) + "/Highlight").active_self()) highlighted.push_back(i);
  }
  EXPECT_EQ(highlighted, std::vector<int>{3});
  EXPECT_TRUE(m.at("Play").need_component<platform::Button>().interactable);
  EXPECT_TRUE(m.at("Loading").active_self());
  // The bar reads progress / 0.9: it is full when the load reports 0.9.
  auto& bar = m.at("Loading/Bar").need_component<platform::Slider>();
  // The first sample is taken before the loop steps the load any further, and has to be 0.
  std::vector<float> seen{bar.value};
  // The bar belongs to the LevelSelection scene, so the scene is checked again after each step and
  // the bar is read only while that scene is current. The limit of 20 samples ends the loop if the
  // load never finishes.
  while (m.world().current_scene() == "LevelSelection" && seen.size() < 20) {
    m.world().step();
    if (m.world().current_scene() == "LevelSelection") seen.push_back(bar.value);
  }
  EXPECT_EQ(m.world().current_scene(), "GamePlay");
  // The starting value and at least two later frames, so that the bar is seen to move; the sort
  // check below rules out any step backwards.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_FLOAT_EQ(seen.front(), 0.0f);
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(LevelSelection, LockedButtonsIgnoreClicks) {
  Menus m(0);
  ASSERT_TRUE(m.world().open_scene("LevelSelection"));
  m.world().step();
  // Level 1 and not level 0, because a stored 0 would look the same as nothing stored.
  m.world().queue_click(m.at("Levels/Level1"));
  m.world().step();
  EXPECT_EQ(m.world().preferences().get_int("CurrentLevel"), 0);
  EXPECT_FALSE(m.at("Loading").active_self());
}

TEST(LevelSelection, BackAndPlayLoadInTheBackground) {
  struct Case {
    const char* operation;
    const char* scene;
  };
  // The operations are called by name, the way a button's binding names them.
  for (const Case c : {Case{"Back", "MainMenu"}, Case{"Play", "GamePlay"}}) {
    Menus m(0);
    ASSERT_TRUE(m.world().open_scene("LevelSelection"));
    m.world().step();
    ASSERT_TRUE(platform::call_operation(m.at("Menu").need_component<game::LevelSelection>(), c.operation));
    // Read before the next step, while the scene that holds the panel is still the current one.
    EXPECT_TRUE(m.at("Loading").active_self());
    // The load may take several frames; ten is the limit before the check below fails.
    for (int i = 0; i < 10 && m.world().current_scene() == "LevelSelection"; ++i) m.world().step();
    EXPECT_EQ(m.world().current_scene(), c.scene);
  }
}

TEST(MainMenu, PlayShowsLoadingAndChangesToTheLevelSelection) {
  Menus m(0);
  ASSERT_TRUE(m.world().open_scene("MainMenu"));
  // The scene file has it inactive, so opening the scene turns it on before the first frame is
  // stepped.
  EXPECT_TRUE(m.at("Environment").active_self());
  // Stands for a time scale left at 0 by a frozen level; the menu's first frame has to set it back
  // to 1.
  m.world().clock().set_time_scale(0.0f);
  m.world().step();
  EXPECT_EQ(m.world().clock().time_scale(), 1.0f);
  m.at("Menu").need_component<game::MenuManager>().play();
  EXPECT_TRUE(m.at("Loading").active_self());
  // One step is enough here, whereas the level selection's loads are given several frames.
  m.world().step();
  EXPECT_EQ(m.world().current_scene(), "LevelSelection");
}

TEST(MainMenu, SliderStoresSensitivityEachTimeItReports) {
  Menus m(0);
  ASSERT_TRUE(m.world().open_scene("MainMenu"));
  m.world().step();
  auto& slider = m.at("Settings/Sensitivity").need_component<platform::Slider>();
  // The second value shows that each report overwrites the stored one, not just that the first is
  // saved.
  for (float v : {0.25f, 0.8f}) {
    slider.set_value_from_user(v);
    EXPECT_FLOAT_EQ(m.world().preferences().get_float("Sensitivity"), v);
  }
}

TEST(MainMenu, StorePagesCarryAnEncodedIdentifier) {
  // Left as they are, the & would start another query parameter and the # would cut off the rest
  // as a fragment. They have to arrive as %26 and %23.
  Menus m(0, "com.example.game&evil=1#x");
  m.world().settings().set("store.developer_name", "Night Owl & Co");
  ASSERT_TRUE(m.world().open_scene("MainMenu"));
  m.world().step();
  auto& menu = m.at("Menu").need_component<game::MenuManager>();
  // The order of these two calls is the order of the recorded addresses compared below.
  menu.moreGames();
  menu.rateUs();
  const auto& opened = m.world().device().opened_addresses();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "https://play.google.com/store/apps/developer?id=Night%20Owl%20%26%20Co");
  EXPECT_EQ(opened[1], "https://play.google.com/store/apps/details?id=com.example.game%26evil%3D1%23x");
}

TEST(PercentEncode, KeepsUnreservedAndEncodesEverythingElse) {
  EXPECT_EQ(game::percent_encode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(game::percent_encode("a b/?&=#%"), "a%20b%2F%3F%26%3D%23%25");
  // One accented letter is two bytes in UTF-8, and each byte is encoded by itself. Both are above
  // 0x7F, so they are negative where char is signed.
  EXPECT_EQ(game::percent_encode("\xC3\xA9"), "%C3%A9");
}

}  // namespace
