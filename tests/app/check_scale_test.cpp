// `haunted check`'s scale rules on a small house built at the scale the
// game's numbers assume (a person about nine units tall): the house as
// built passes, and each row breaks one relation and expects the line that
// names it. The house's navigation mesh is baked once, by the tool.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "support/scene_json.h"
#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using support::scene_json::child_named;
using support::scene_json::component_of;
using support::scene_json::object;
using support::scene_json::with_component;

// Works on its own copy and returns it, so calls can be nested while a scene is being built.
json at(json o, json position) {
  o["position"] = std::move(position);
  return o;
}

json box(const std::string& name, json position, json size) {
  return with_component(at(object(name), std::move(position)), "BoxCollider", {{"size", std::move(size)}});
}

// The height includes both round caps, so a centre at 4.5 with height 9 spans 0 to 9, and the body
// has its full radius only up to 9 - 1 = 8.
json capsule(json centre, float radius, float height) {
  return {{"center", std::move(centre)}, {"radius", radius}, {"height", height}};
}

// One room 60 across with walls 15 high, a ceiling whose underside is 15.5
// above the player's camera, a walled-off closet, a door leaf 11 high; the
// player (radius 1, height 9, camera at 8) and the enemy (radius 1, height
// 8.5) with their origins at their feet; a patrol 30 and more apart; the
// death camera in a corner, above the floor and below the wall tops.
json house_scene() {
  json house = object("House");
  // The floor's top is at -0.5 + 0.5 = 0 and the ceiling's underside at 24 - 0.5 = 23.5, which is
  // 15.5 above a camera at 8 and so just beyond the gaze's 15. The four closet walls overlap at
  // their corners and have no opening, so the floor around (15, 15) is cut off from the rest of
  // the room.
  house["children"] = {
      box("Floor", {0, -0.5, 0}, {60, 1, 60}),     box("Ceiling", {0, 24, 0}, {60, 1, 60}),
      box("WallNorth", {0, 7.5, 30}, {60, 15, 1}), box("WallSouth", {0, 7.5, -30}, {60, 15, 1}),
      box("WallEast", {30, 7.5, 0}, {1, 15, 60}),  box("WallWest", {-30, 7.5, 0}, {1, 15, 60}),
      box("ClosetN", {15, 7.5, 20}, {11, 15, 1}),  box("ClosetS", {15, 7.5, 10}, {11, 15, 1}),
      box("ClosetE", {20, 7.5, 15}, {1, 15, 11}),  box("ClosetW", {10, 7.5, 15}, {1, 15, 11}),
  };
  json door = at(object("Door"), {-15, 0, 29});
  door["tag"] = "LeftDoor";
  door = with_component(door, "keys");
  door = with_component(door, "Animator", {{"parameters", {{"left", false}}}});
  // The collider's centre is raised by half its height, so the leaf reaches from 0 to 11 above the
  // door's own origin.
  door = with_component(door, "BoxCollider", {{"center", {0, 5.5, 0}}, {"size", {10, 11, 0.75}}});

  json patrols = object("Patrols");
  json route = object("Route");
  // The legs measure 30 from 0 to 1, about 42.4 from 1 to 2 and 30 from 2 back to 0. All are well
  // beyond the reach of 10, including the closing leg, which is tested too.
  route["children"] = {at(object("Waypoint0"), {-15, 0, -15}), at(object("Waypoint1"), {15, 0, -15}),
                       at(object("Waypoint2"), {-15, 0, 15})};
  // Where the enemy stands while switched off: no patrol, so no spacing.
  json idle = object("Idle");
  // These points lie only 1 to 1.4 apart, which would break the spacing rule at a level where the
  // enemy patrols.
  idle["children"] = {at(object("Waypoint0"), {0, 0, 0}), at(object("Waypoint1"), {1, 0, 0}),
                      at(object("Waypoint2"), {0, 0, 1})};
  patrols["children"] = {route, idle};

  json player = at(object("Player"), {0, 0, -20});
  player["tag"] = "Player";
  player = with_component(player, "Rigidbody", {{"freezeRotation", true}});
  player = with_component(player, "CapsuleCollider", capsule({0, 4.5, 0}, 1, 9));
  // The camera's position is relative to the player, whose origin is at floor height, so it sits
  // at 8, one unit below the top of the body.
  player["children"] = {with_component(at(object("MainCamera"), {0, 8, 0}), "playerControls")};

  json enemy = at(object("Butcher"), {-15, 0, -15});
  enemy["tag"] = "Enemy";
  enemy["layer"] = "IgnoreRaycast";
  enemy = with_component(enemy, "Rigidbody", {{"isKinematic", true}, {"useGravity", false}});
  // A trigger does not count as part of the body: with the Body child gone the enemy is reported
  // as having no solid collider, though this sphere remains.
  enemy = with_component(enemy, "SphereCollider", {{"isTrigger", true}, {"center", {0, 4, 0}}, {"radius", 15}});
  json levels = json::array();
  // Levels 0 to 5 share one patrol. Level 6, the last, is the one that switches the enemy off, so
  // it alone may use the close-set Idle points.
  for (int level = 0; level < 7; ++level) levels.push_back(level == 6 ? "Patrols/Idle" : "Patrols/Route");
  // The three empty waypoints matter for their number: the check compares it with the number of
  // children below each spawn entry.
  enemy = with_component(enemy, "EnemySightNew",
                         {{"butcherSpawnPoints", levels}, {"waypoints", {nullptr, nullptr, nullptr}}});
  enemy = with_component(enemy, "NavigationAgent", {{"radius", 1}, {"height", 8.5}});
  // The solid body is on a child and spans 0 to 8.5 above the enemy's origin, so the eye point at
  // 7.51 falls inside it.
  enemy["children"] = {with_component(object("Body"), "CapsuleCollider", capsule({0, 4.25, 0}, 1, 8.5)),
                       with_component(object("Grip"), "PlayerDamage")};

  json camera = with_component(at(object("DeathCamera"), {-25, 12, -25}), "cameraMove");
  return {{"format", 1}, {"name", "GamePlay"}, {"objects", {house, door, patrols, player, enemy, camera}}};
}

// Returns a reference into the scene, so changes through it alter the document. It is good only
// until the list that holds the object grows or is replaced. A missing part throws, so a row with
// a mistyped path cannot pass as an edit that did nothing.
json& named(json& scene, const std::string& path) {
  json* found = nullptr;
  json* list = &scene["objects"];
  // The loop ends once start has moved past the end of the path. For "House/WallEast", 14
  // characters long, the parts are 0 to 5 and 6 to 14, after which start is 15.
  for (std::size_t start = 0; start <= path.size();) {
    // After the last slash find returns npos; the minimum turns that into the path's length, so
    // the last part is taken like the others.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string name = path.substr(start, end - start);
    found = nullptr;
    for (json& o : *list) {
      // The search does not stop at the first match, so among siblings of the same name the last
      // one is taken.
      if (o["name"] == name) found = &o;
    }
    if (found == nullptr) throw std::logic_error("no object " + path);
    start = end + 1;
    // Goes down only if another part follows. Indexing a JSON object by a key it lacks inserts a
    // null, so doing this for the last object could add a stray "children" to it.
    if (start <= path.size()) list = &(*found)["children"];
  }
  return *found;
}

void write_json(const fs::path& file, const json& j) {
  std::ofstream out(file, std::ios::trunc);
  out << j.dump(1);
}

support::ToolRun check(const fs::path& content) { return support::run_tool({"--content", content.string(), "check"}); }

// The house written and its mesh baked once for every test here.
class ScaleCheckTest : public ::testing::Test {
 protected:
  // GoogleTest runs this once for each test suite. BrokenScaleTest inherits it, so that suite
  // writes and bakes a house of its own, shared by all its rows.
  static void SetUpTestSuite() {
    house_ = new support::ScratchDir("scale-house");
    // Marks the folder as a fixture; without the mark the check would also report the game's other
    // scenes as missing.
    write_json(*house_ / "settings.json", {{"content.fixture", "true"}});
    fs::create_directories(*house_ / "scenes");
    write_json(*house_ / "scenes" / "GamePlay.json", house_scene());
    // The result is stored, and SetUp judges it before each test.
    baked_ = support::run_tool({"--content", house_->path().string(), "bake", "GamePlay"});
  }
  // The pointer is cleared so that no later suite sees the deleted folder before its own set-up
  // has run.
  static void TearDownTestSuite() {
    delete house_;
    house_ = nullptr;
  }
  // A fatal failure here keeps the test body from running, so a failed bake shows its own output
  // and not a string of unrelated check failures.
  void SetUp() override { ASSERT_EQ(baked_.code, 0) << baked_.out << baked_.err; }

  // A pointer, so that the folder is made when the suite starts and not during static
  // initialisation.
  static support::ScratchDir* house_;
  static support::ToolRun baked_;
};

support::ScratchDir* ScaleCheckTest::house_ = nullptr;
support::ToolRun ScaleCheckTest::baked_;

TEST_F(ScaleCheckTest, TheHouseAtItsScalePasses) {
  const support::ToolRun run = check(house_->path());
  EXPECT_EQ(run.code, 0) << run.err;
  // The error stream must be empty as well: a complaint that left the exit code at 0 would still
  // fail the test.
  EXPECT_EQ(run.err, "");
}

// One row of the table: relation names it in failure messages, breaks edits a fresh copy of the
// scene, and line is text that must occur in the errors. It may be only the start of the full
// message.
struct Broken {
  const char* relation;
  std::function<void(json& scene)> breaks;
  const char* line;
};

// Positions are relative to the parent, so moving the player also moves its camera.
void set_position(json& scene, const std::string& path, json position) { named(scene, path)["position"] = position; }

// Replaces all the fields of the capsule, not just these three, so other settings it had are
// dropped.
void set_capsule(json& scene, const std::string& path, json centre, float radius, float height) {
  component_of(named(scene, path), "CapsuleCollider")["fields"] = capsule(std::move(centre), radius, height);
}

const Broken broken[] = {
    {"an enemy shorter than its eye point",
     [](json& s) {
       // The centre at 3 with height 6 gives a body from 0 to 6, which leaves the eye point at
       // 7.51 above its top.
       set_capsule(s, "Butcher/Body", {0, 3, 0}, 1, 6);
     },
     "GamePlay: Butcher: the enemy's eye point (7.51 above its origin) lies outside the enemy's body, whose "
     "colliders reach from 0 to 6 above it"},
    {"an enemy with no solid body", [](json& s) { named(s, "Butcher")["children"] = json::array(); },
     "GamePlay: Butcher: the enemy has no solid collider"},
    {"a player whose body narrows below the eye point",
     [](json& s) {
       // The body's top is at 8, above the eye point, but it starts to narrow one radius lower, at
       // 8 - 1 = 7, and that is what counts.
       set_capsule(s, "Player", {0, 4, 0}, 1, 8);
     },
     "GamePlay: Player: the player's body is full width only up to 7 above its feet (its widest collider's height "
     "less radius), below the enemy's eye point (7.51 above its origin)"},
    {"a player with no solid body",
     [](json& s) { component_of(named(s, "Player"), "CapsuleCollider")["fields"]["isTrigger"] = true; },
     "GamePlay: Player: the player has no solid collider"},
    {"a short player with a slim rod up to the eye point",
     [](json& s) {
       // The capsule keeps its full width only up to 2 - 1 = 1. The rod spans 2 to 8 and so passes
       // the eye point, but with radius 0.3 it is not the widest collider and does not help.
       set_capsule(s, "Player", {0, 1, 0}, 1, 2);
       named(s, "Player")["children"].push_back(
           with_component(at(object("Rod"), {0, 5, 0}), "CapsuleCollider", capsule({0, 0, 0}, 0.3f, 6)));
     },
     "GamePlay: Player: the player's body is full width only up to 1 above its feet"},
    {"a wall no higher than the eye point",
     [](json& s) {
       // The size and the centre are changed together so that the wall still stands on the floor,
       // from 0 to 7.
       json& wall = named(s, "House/WallEast");
       wall["position"] = {30, 3.5, 0};
       component_of(wall, "BoxCollider")["fields"]["size"] = {1, 7, 60};
     },
     "GamePlay: House/WallEast: a wall solid only up to 7 above its floor, not above the enemy's eye point (7.51 above "
     "its origin)"},
    {"a low wall with a strip at the eye's height above a gap",
     [](json& s) {
       json& wall = named(s, "House/WallEast");
       wall["position"] = {30, 1.5, 0};
       component_of(wall, "BoxCollider")["fields"]["size"] = {1, 3, 60};
       // Assigned through the reference, so the scene itself gains the second collider. The
       // strip's centre is at 1.5 + 6.2 = 7.7 and it spans 6.8 to 8.6, which covers 7.51; but the
       // gap from 3 to 6.8 ends the solid part at 3.
       wall = with_component(wall, "BoxCollider", {{"center", {0, 6.2, 0}}, {"size", {1, 1.8, 60}}});
     },
     "GamePlay: House/WallEast: a wall solid only up to 3 above its floor"},
    {"a door no higher than the eye point",
     [](json& s) {
       // The leaf now spans 0 to 6; its centre is lowered along with its height so that it still
       // starts at the floor.
       component_of(named(s, "Door"), "BoxCollider")["fields"] = {{"center", {0, 3, 0}}, {"size", {10, 6, 0.75}}};
     },
     "GamePlay: Door: a door solid only up to 6 above its floor, not above the enemy's eye point (7.51 above its "
     "origin)"},
    {"a waypoint within the reach of the one before",
     [](json& s) {
       // From z = -15 to z = -7 is 8, inside the reach of 10.
       set_position(s, "Patrols/Route/Waypoint1", {-15, 0, -7});
     },
     "GamePlay: Patrols/Route/Waypoint1: level 0: waypoint 1 lies 8 from waypoint 0, within the reach 10 at which "
     "the enemy moves on"},
    {"the last waypoint within the reach of the first",
     [](json& s) {
       // Exactly 10 from the first waypoint, which shows that the limit itself counts as within
       // reach. The complaint names waypoint 0, since the patrol goes from the last point back to
       // it.
       set_position(s, "Patrols/Route/Waypoint2", {-15, 0, -5});
     },
     "GamePlay: Patrols/Route/Waypoint0: level 0: waypoint 0 lies 10 from waypoint 2, within the reach 10"},
    {"a patrol where only the level that switches the enemy off may stand",
     [](json& s) {
       // Idle is accepted for level 6 only; the same points at level 5 are held to the spacing
       // rule.
       component_of(named(s, "Butcher"), "EnemySightNew")["fields"]["butcherSpawnPoints"][5] = "Patrols/Idle";
     },
     "GamePlay: Patrols/Idle/Waypoint1: level 5: waypoint 1 lies 1 from waypoint 0"},
    {"fewer waypoints than the enemy takes",
     [](json& s) {
       component_of(named(s, "Butcher"), "EnemySightNew")["fields"]["waypoints"] = {nullptr, nullptr, nullptr, nullptr};
     },
     "GamePlay: Patrols/Route: level 0: the enemy spawn entry has 3 waypoints, fewer than the enemy's 4"},
    {"a waypoint off the navigation mesh",
     [](json& s) {
       // The floor ends at z = 30, so there is no mesh near this point.
       set_position(s, "Patrols/Route/Waypoint2", {-15, 0, 80});
     },
     "GamePlay: Patrols/Route/Waypoint2: level 0: waypoint 2 lies off the navigation mesh"},
    {"a waypoint the mesh cannot lead to",
     [](json& s) {
       // The middle of the closed closet: there is floor here, so the point is on the mesh, but no
       // path leads through the walls.
       set_position(s, "Patrols/Route/Waypoint2", {15, 0, 15});
     },
     "GamePlay: Patrols/Route/Waypoint2: level 0: waypoint 2 cannot be walked to from waypoint 1 on the navigation "
     "mesh"},
    {"bodies too wide to come within the attack distance",
     [](json& s) {
       // The radii add up to 1 + 2 = 3, more than the attack distance of 2.5. As built they make 1
       // + 1 = 2.
       set_capsule(s, "Butcher/Body", {0, 4.25, 0}, 2, 8.5);
     },
     "GamePlay: Butcher: the bodies' colliders keep the player and the enemy 3 apart at the closest (their radii "
     "1 + 2), farther than EnemySightNew.attackDistance 2.5"},
    {"the player's origin halfway up its body",
     [](json& s) {
       // The body stays from 0 to 9 and the camera at 4.5 + 3.5 = 8; only the origin moves, up by
       // 4.5. The distance between origins is then the root of 2² + 4.5² = 24.25, about 4.92443,
       // although the bodies can come as close as before.
       set_position(s, "Player", {0, 4.5, -20});
       set_capsule(s, "Player", {0, 0, 0}, 1, 9);
       set_position(s, "Player/MainCamera", {0, 3.5, 0});
     },
     "GamePlay: Butcher: the bodies' colliders keep the player and the enemy 4.92443 apart at the closest"},
    {"a death camera at floor height",
     [](json& s) {
       // The floor's top is at 0 too, and a camera level with it does not count as above it.
       set_position(s, "DeathCamera", {-25, 0, -25});
     },
     "GamePlay: DeathCamera: the death camera stands at the floor (House/Floor), not above it"},
    {"a death camera outside the house",
     [](json& s) {
       set_position(s, "DeathCamera", {-45, 12, -45});
     },
     "GamePlay: DeathCamera: the death camera stands over no floor of the house"},
    {"a death camera above the walls",
     [](json& s) {
       // Still over the floor and under the ceiling, whose underside is at 23.5, so only the
       // height of the walls is broken.
       set_position(s, "DeathCamera", {-25, 20, -25});
     },
     "GamePlay: DeathCamera: the death camera stands at 20, above the walls (their tops reach 15): outside the "
     "house"},
    {"a death camera aiming over the killer's head",
     [](json& s) {
       // The aim point moves with Grip: 1 + 8 = 9, past the top of the body at 8.5.
       set_position(s, "Butcher/Grip", {0, 1, 0});
     },
     "GamePlay: DeathCamera: the death camera aims 8 above Butcher/Grip, 9 above the enemy's origin, off its body "
     "(0 to 8.5): it turns to look past the killer"},
    {"a ceiling within the gaze's length",
     [](json& s) {
       // The underside comes down to 21.5, which is 21.5 - 8 = 13.5 above the camera.
       set_position(s, "House/Ceiling", {0, 22, 0});
     },
     "GamePlay: House/Ceiling: a ceiling 13.5 above the player's camera over House/Floor, within the gaze's 15: "
     "looking up never meets open space, so the gaze latch never clears"},
    {"a ceiling within the gaze's length that rays skip",
     [](json& s) {
       // The same height as in the row above, but on a layer that rays skip. It is still a
       // problem, and only the end of the message differs, so both rows need their full text.
       set_position(s, "House/Ceiling", {0, 22, 0});
       named(s, "House/Ceiling")["layer"] = "IgnoreRaycast";
     },
     "GamePlay: House/Ceiling: a ceiling 13.5 above the player's camera over House/Floor, within the gaze's 15: "
     "only the layer \"IgnoreRaycast\" lets looking up clear the gaze latch"},
};

// GoogleTest finds this by its name and uses it to show the row in its output; without it the
// struct would be printed as raw bytes.
void PrintTo(const Broken& row, std::ostream* os) { *os << row.relation; }

class BrokenScaleTest : public ScaleCheckTest, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenScaleTest, NamesTheRelationAndFails) {
  const Broken& row = GetParam();
  support::ScratchDir dir("scale-broken");
  // Copies the mesh and the settings along with the scene, so the shared house stays as built and
  // the next row starts from it unbroken.
  fs::copy(house_->path(), dir.path(), fs::copy_options::recursive);
  json scene = house_scene();
  row.breaks(scene);
  write_json(dir / "scenes" / "GamePlay.json", scene);
  const support::ToolRun run = check(dir.path());
  EXPECT_EQ(run.code, 1) << row.relation << "\n" << run.err;
  // The mesh is not baked again after the edit, so a row that alters the house's colliders may
  // draw other complaints as well. For that reason the expected line is searched for and the
  // output is not compared whole.
  EXPECT_NE(run.err.find(row.line), std::string::npos) << row.relation << ": expected\n  " << row.line << "\nin\n"
                                                       << run.err;
}

// Rows are named by their index, counted from 0, because a test name may not contain the spaces
// found in relation.
INSTANTIATE_TEST_SUITE_P(EachRelation, BrokenScaleTest, ::testing::ValuesIn(broken),
                         [](const ::testing::TestParamInfo<Broken>& p) { return "row" + std::to_string(p.index); });

}  // namespace
