// `haunted check` on a copy of the shipped content: the content as shipped
// passes, and each row below breaks one thing the game relies on, once, and
// expects the line that names it and exit code 1.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The tests only read from this folder; whatever they change is first copied to a scratch folder.
const fs::path content_dir = HAUNTED_CONTENT_DIR;

support::ToolRun check(const fs::path& content) { return support::run_tool({"check", "--content", content.string()}); }

// Parsing throws on malformed text, and also on a file that could not be opened, so a bad path
// ends the test here and not with a puzzling result later.
json read_json(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

void write_json(const fs::path& file, const json& j) {
  std::ofstream out(file, std::ios::trunc);
  out << j.dump(1);
}

/// The object at slash-separated `path` in a scene document.
json& object_at(json& scene, const std::string& path) {
  // Moves one level down for each part of the path. The path must have at least one part, since
  // there is no object to return for an empty one.
  json* list = &scene["objects"];
  json* found = nullptr;
  std::stringstream parts(path);
  for (std::string name; std::getline(parts, name, '/');) {
    found = nullptr;
    for (auto& o : *list) {
      // Read with a default, so an object without a name is passed over and not treated as an
      // error.
      if (o.value("name", "") == name) found = &o;
    }
    if (found == nullptr) throw std::runtime_error("no object '" + path + "' in the scene");
    // Gives the object an empty list of children if it has none, the last one on the path
    // included, so callers can add to it at once.
    if (!found->contains("children")) (*found)["children"] = json::array();
    list = &(*found)["children"];
  }
  return *found;
}

// Returns the first component of the class as a reference into the scene, so a row can edit its
// fields in place. It throws if there is none, so a row that no longer fits the shipped content
// fails loudly.
json& component_of(json& object, const std::string& cls) {
  for (auto& c : object["components"]) {
    if (c.value("class", "") == cls) return c;
  }
  throw std::runtime_error("no " + cls + " on " + object.value("name", "?"));
}

// Removes the first component of the class and returns at once, since erasing makes the loop's
// iterator invalid. Finding none is an error, for the row would otherwise break nothing.
void remove_component(json& object, const std::string& cls) {
  auto& list = object["components"];
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->value("class", "") == cls) {
      list.erase(it);
      return;
    }
  }
  throw std::runtime_error("no " + cls + " on " + object.value("name", "?"));
}

// Looks only at direct children; a row reaches deeper objects by finding their parent with
// object_at first.
void remove_child(json& object, const std::string& name) {
  auto& list = object["children"];
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->value("name", "") == name) {
      list.erase(it);
      return;
    }
  }
  throw std::runtime_error("no child " + name);
}

// Sets a field or adds it if it is absent, which the rows use to try the counts needed to win at
// both ends of their range.
void set_game_manager_field(json& gameplay, const char* field, const json& value) {
  component_of(object_at(gameplay, "GameManager"), "GameManager")["fields"][field] = value;
}

// An open spot of the kind the cat and the player walk into.
json open_spot(const char* name, const json& position) {
  // The nesting of the braces decides the result: a list made up wholly of pairs that begin with a
  // string becomes a JSON object, any other list an array. Here components comes out as an array
  // of two objects.
  return {{"name", name},
          {"layer", "IgnoreRaycast"},
          {"position", position},
          {"components",
           {{{"class", "moveto1"}},
            {{"class", "BoxCollider"}, {"fields", {{"isTrigger", true}, {"size", {2.4, 2, 2.4}}}}}}}};
}

// Writes the text as it stands, so a row can store something that is not valid JSON, which
// write_json could not produce.
void write_text(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::trunc | std::ios::binary);
  out << text;
}

// One row of the table. rule appears in failure messages; line is text that must occur in the
// errors and may leave out an ending that varies.
struct BrokenContent {
  const char* rule;
  // Changes the copy of the content folder; GamePlay.json is handed in read
  // and written back afterwards, unless the row removed the file.
  std::function<void(json& gameplay, const fs::path& content)> breaks;
  const char* line;
};

// The rows reach into the shipped scene by path, so renaming or moving an object there makes the
// affected rows throw until their paths are changed too.
const BrokenContent broken_content[] = {
    {"a tag without its component",
     [](json& g, const fs::path&) { object_at(g, "Levels/Level1/InfoZone")["tag"] = "pickUps"; },
     "GamePlay: Levels/Level1/InfoZone: tagged \"pickUps\" but carries no keys"},
    {"a reference of the game manager left none",
     [](json& g, const fs::path&) {
       component_of(object_at(g, "GameManager"), "GameManager")["fields"]["deadCamera"] = nullptr;
     },
     "GamePlay: GameManager: GameManager.deadCamera is none"},
    {"a reference of the HUD manager left none",
     [](json& g, const fs::path&) { component_of(object_at(g, "HUD"), "UIManager")["fields"]["winPanel"] = nullptr; },
     "GamePlay: HUD: UIManager.winPanel is none"},
    {"an entry of a reference array left none",
     [](json& g, const fs::path&) {
       // The array keeps its length and only slot 4 becomes empty, which is reported by index.
       // Removing an entry altogether is a different rule with a row of its own.
       component_of(object_at(g, "GameManager"), "GameManager")["fields"]["HandObjects"][4] = nullptr;
     },
     "GamePlay: GameManager: GameManager.HandObjects[4] is none"},
    {"a level without its player spawn point",
     [](json& g, const fs::path&) { remove_child(object_at(g, "PlayerSpawnPoints"), "Spawn9"); },
     "GamePlay: PlayerSpawnPoints: level 9: no player spawn point (child 9)"},
    {"a level's enemy spawn entry without waypoints",
     [](json& g, const fs::path&) { object_at(g, "EnemySpawnPoints/Level5")["children"] = json::array(); },
     "GamePlay: EnemySpawnPoints/Level5: level 5: the enemy spawn entry has no waypoints (children)"},
    {"a level without its opening camera path",
     [](json& g, const fs::path&) { remove_component(object_at(g, "CameraPath/Path3"), "CameraPathAnimator"); },
     "GamePlay: CameraPath: level 3: no opening camera path (child 3 with a CameraPathAnimator)"},
    {"a level without its hand-held entry",
     [](json& g, const fs::path&) {
       // Erasing shortens the array, so level 9 has no slot at all, where a null would have left
       // an empty one.
       component_of(object_at(g, "GameManager"), "GameManager")["fields"]["HandObjects"].erase(9);
     },
     "GamePlay: GameManager: level 9: no hand-held entry (GameManager.HandObjects[9])"},
    {"a level without its way to win",
     [](json& g, const fs::path&) { object_at(g, "Levels/Level5/Skull6")["tag"] = "Untagged"; },
     "GamePlay: Levels/Level5: level 5: no way to win: needs 7 props (tagged \"Props\", carrying Props), found 6"},
    {"an animator parameter the code sets, missing from the scene",
     [](json& g, const fs::path&) {
       // Takes out a single parameter by name, so the others on this animator give no cause for
       // complaint.
       component_of(object_at(g, "HUD/Controls/ButtonBar"), "Animator")["fields"]["parameters"].erase("throw");
     },
     "GamePlay: HUD/Controls/ButtonBar: the context-button bar: animator lacks bool \"throw\""},
    {"an animator parameter the code sets, missing from a controller asset",
     [](json& g, const fs::path& content) {
       // With the parameters set in the scene gone, the names can come only from the controller
       // asset, which is changed next.
       component_of(object_at(g, "Levels/Level1/BackDoor"), "Animator")["fields"].erase("parameters");
       const fs::path file = content / "animators" / "LockedDoorFinal.json";
       // Renamed in the parameters and the transition alike, so that the asset
       // still loads and only the name the code sets is missing.
       std::string text = read_json(file).dump();
       // The 12 is the length of the name with its two quotes. Including the quotes keeps longer
       // names that contain this one from matching, and the search may go on from the same place
       // because the replacement no longer matches.
       for (auto at = text.find("\"doorOpened\""); at != std::string::npos; at = text.find("\"doorOpened\"", at)) {
         text.replace(at, 12, "\"doorOpen\"");
       }
       // Parsed again before writing, so a replacement that spoiled the JSON would throw here and
       // not show up as a different complaint from the tool.
       write_json(file, json::parse(text));
     },
     "GamePlay: Levels/Level1/BackDoor: tagged \"Door\": animator lacks bool \"doorOpened\""},
    {"an animator pose naming no object below it",
     [](json& g, const fs::path&) { remove_child(object_at(g, "Levels/Level8/Boxes/Box1"), "Lid"); },
     "GamePlay: Levels/Level8/Boxes/Box1: animator controller 'Box' poses 'Lid', which is not below the object"},
    {"a stale navigation mesh",
     [](json&, const fs::path& content) { fs::remove(content / "scenes" / "GamePlay.navmesh"); },
     "GamePlay: navigation mesh: "},
    {"a navigation mesh the game's reader refuses",
     [](json&, const fs::path& content) {
       const fs::path file = content / "scenes" / "GamePlay.navmesh";
       // Opened for reading and writing together, which keeps the existing content; opening for
       // output alone would empty the file.
       std::fstream mesh(file, std::ios::in | std::ios::out | std::ios::binary);
       // Halfway into the file one byte is overwritten and none is added, so the length stays
       // right and the damage has to be found by the checksum.
       mesh.seekp(static_cast<std::streamoff>(fs::file_size(file) / 2));
       mesh.put('\x5a');
     },
     "GamePlay.navmesh: damaged (checksum mismatch)"},
    {"no in-level scene, in a folder that does not say it is a fixture",
     [](json&, const fs::path& content) { fs::remove(content / "scenes" / "GamePlay.json"); },
     "GamePlay: missing: the game loads it by name"},
    {"no splash scene", [](json&, const fs::path& content) { fs::remove(content / "scenes" / "Splash.json"); },
     "Splash: missing: the game loads it by name"},
    {"a settings file that is not JSON",
     [](json&, const fs::path& content) { write_text(content / "settings.json", "{\"store.host\": "); },
     "settings.json: refused (tour and trace stop on it): "},
    {"a setting that is not a string",
     [](json&, const fs::path& content) {
       // Replaces the whole settings file with this one entry, whose value is a number where a
       // string is required.
       write_json(content / "settings.json", {{"ads.vorta.game_id", 7}});
     },
     "/ads.vorta.game_id: a setting must be a string"},
    {"the props to win, the lowest int",
     [](json& g, const fs::path&) { set_game_manager_field(g, "maxPropsCount", -2147483647 - 1); },
     "GamePlay: Levels/Level5: level 5: no way to win: needs GameManager.maxPropsCount of at least 1 (the count "
     "that must reach it rises from 0 by one), is -2147483648"},
    {"the props to win, none", [](json& g, const fs::path&) { set_game_manager_field(g, "maxPropsCount", 0); },
     "GamePlay: Levels/Level5: level 5: no way to win: needs GameManager.maxPropsCount of at least 1"},
    {"the props to win, the highest int",
     [](json& g, const fs::path&) { set_game_manager_field(g, "maxPropsCount", 2147483647); },
     "GamePlay: Levels/Level5: level 5: no way to win: needs 2147483647 props (tagged \"Props\", carrying Props), "
     "found 7"},
    {"the dolls to win, none", [](json& g, const fs::path&) { set_game_manager_field(g, "maxEnemyCount", 0); },
     "GamePlay: Levels/Level6: level 6: no way to win: needs GameManager.maxEnemyCount of at least 1"},
    {"the dolls to win, more than there are",
     [](json& g, const fs::path&) { set_game_manager_field(g, "maxEnemyCount", 6); },
     "GamePlay: Levels/Level7: level 7: no way to win: needs 6 dolls under GameManager.AIDolls"},
    {"an open spot in the level of a door that needs a key",
     [](json& g, const fs::path&) {
       // Added inside Level1, the level that also holds BackDoor, so the spot and the locked door
       // share a level.
       object_at(g, "Levels/Level1")["children"].push_back(open_spot("DoorSpot", {11.8, 1, -0.2}));
     },
     "GamePlay: Levels/Level1/DoorSpot: an open spot (moveto1) in the level of Levels/Level1/BackDoor, a door that "
     "needs a key"},
    {"an open spot outside every level, where the locked doors are",
     [](json& g, const fs::path&) {
       // Added at the top of the scene, with no level above it, and still matched with a locked
       // door, the one in Level4.
       g["objects"].push_back(open_spot("HallSpot", {0, 1, 0}));
     },
     "GamePlay: HallSpot: an open spot (moveto1) in the level of Levels/Level4/JailDoor"},
    {"a widget without its rectangle",
     [](json& g, const fs::path&) { remove_component(object_at(g, "HUD/PauseButton"), "RectTransform"); },
     "GamePlay: HUD/PauseButton: a widget without a RectTransform: it has no place on the screen"},
    {"a widget pushed off its canvas",
     [](json& g, const fs::path&) {
       // The rectangle becomes 200 wide from x = -300 to -100, wholly left of the canvas, which
       // starts at 0. Its height, 640 to 700, would still fit within 720.
       component_of(object_at(g, "HUD/Timer"), "RectTransform")["fields"]["anchoredPosition"] = {-300, -20};
     },
     "GamePlay: HUD/Timer: lies outside its canvas: [-300, 640]..[-100, 700] on the [0, 0]..[1280, 720] reference"},
    {"a button no finger can reach",
     [](json& g, const fs::path&) {
       // One side of zero is enough: the button keeps a height of 80 but has no area to press.
       component_of(object_at(g, "HUD/WinPanel/Buttons/Next"), "RectTransform")["fields"]["size"] = {0, 80};
     },
     "GamePlay: HUD/WinPanel/Buttons/Next: takes pointers but is zero-sized"},
    {"a widget with no canvas above it",
     [](json& g, const fs::path&) {
       // The list of objects is an array, so the two pairs are appended together as one new
       // object. It stands at the top of the scene, with no parent that could be a canvas.
       g["objects"].push_back({{"name", "StrayLabel"}, {"components", {{{"class", "Text"}}}}});
     },
     "GamePlay: StrayLabel: a widget outside any Canvas: it has no place on the screen"},
};

// Shows a row by its rule in GoogleTest's output, where the struct would otherwise be printed as
// bytes.
void PrintTo(const BrokenContent& row, std::ostream* os) { *os << row.rule; }

class BrokenContentTest : public ::testing::TestWithParam<BrokenContent> {};

TEST_P(BrokenContentTest, NamesTheProblemAndFails) {
  const BrokenContent& row = GetParam();
  support::ScratchDir dir("check");
  // Each row gets its own full copy, so the damage done by one cannot reach the next.
  fs::copy(content_dir, dir.path(), fs::copy_options::recursive);
  const fs::path gameplay_file = dir / "scenes" / "GamePlay.json";
  // Read before the row runs, since a row may delete the file.
  json gameplay = read_json(gameplay_file);
  row.breaks(gameplay, dir.path());
  // Without this condition the row that deletes the in-level scene would have it written back, and
  // the check would find nothing missing.
  if (fs::exists(gameplay_file)) write_json(gameplay_file, gameplay);
  // Rewriting the scene keeps its colliders, so its mesh stays current unless the row removes it.
  const support::ToolRun run = check(dir.path());
  EXPECT_EQ(run.code, 1) << row.rule << "\n" << run.err;
  // Searched for within the output, as one change can break several rules at once and draw several
  // lines.
  EXPECT_NE(run.err.find(row.line), std::string::npos) << row.rule << ": expected\n  " << row.line << "\nin\n"
                                                       << run.err;
}

INSTANTIATE_TEST_SUITE_P(EachRuleOnce, BrokenContentTest, ::testing::ValuesIn(broken_content),
                         [](const ::testing::TestParamInfo<BrokenContent>& p) {
                           // The index serves as the name because the rule texts contain spaces
                           // and commas, which a test name may not.
                           return "row" + std::to_string(p.index);
                         });

TEST(ShippedContentCheck, PassesWithExitZero) {
  const support::ToolRun run = check(content_dir);
  EXPECT_EQ(run.code, 0) << run.err;
  // Beyond the exit code, the shipped content must not draw a single line of complaint.
  EXPECT_EQ(run.err, "");
}

// A test's partial content folder says it is one; the same folder without
// the word is refused for the game's scenes it lacks.
TEST(FixtureContentCheck, OnlyAFolderMarkedAsAFixtureMayLackTheGameScenes) {
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked" : "not marked");
    support::ScratchDir dir("check-fixture");
    fs::create_directories(dir / "scenes");
    // The only scene in the folder, so the check must report the other three but never this one.
    fs::copy_file(content_dir / "scenes" / "MainMenu.json", dir / "scenes" / "MainMenu.json");
    // The unmarked folder gets no settings file at all. The mark is the string "true" and not a
    // boolean, as every setting must be a string.
    if (marked) write_json(dir / "settings.json", {{"content.fixture", "true"}});
    const support::ToolRun run = check(dir.path());
    EXPECT_EQ(run.code, marked ? 0 : 1) << run.err;
    for (const char* scene : {"GamePlay", "LevelSelection", "Splash"}) {
      // Compares two truth values: the message must be present when the folder is unmarked and
      // absent when it is marked.
      EXPECT_EQ(run.err.find(std::string(scene) + ": missing: the game loads it by name") != std::string::npos, !marked)
          << run.err;
    }
    EXPECT_EQ(run.err.find("MainMenu: missing"), std::string::npos) << run.err;
  }
}

// Here the missing folder counts as a problem in the content and gives 1, while bake treats the
// same folder as a bad command line and gives 2.
TEST(ShippedContentCheck, AMissingScenesFolderIsAProblem) {
  support::ScratchDir dir("check-empty");
  const support::ToolRun run = check(dir.path());
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("no scenes folder"), std::string::npos) << run.err;
}

}  // namespace
