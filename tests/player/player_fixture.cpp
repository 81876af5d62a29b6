/*
 * Builds the test scene as a JSON value in memory, by taking the flow tests' gameplay scene and
 * editing it before it is returned; no world is opened here. The lookup helpers walk the object,
 * child and component arrays by name and return references into the tree, so an edit through them
 * lands in the scene itself, while the small builders return new values. A lookup that finds
 * nothing throws std::logic_error, so a base scene that lacks an expected object stops the test at
 * once. Growing an array can move its elements, so the code appends to one only when it no longer
 * uses references into it.
 */
#include "player/player_fixture.h"

#include <stdexcept>

namespace player_test {

json object(const std::string& name, bool active) { return {{"name", name}, {"active", active}}; }

json with_component(json o, const std::string& cls, json fields) {
  // A missing "components" entry is created as null by the index, and push_back turns null into an
  // array, so a bare object works as well as one that has components.
  o["components"].push_back({{"class", cls}, {"fields", std::move(fields)}});
  return o;
}

json animator(json parameters) { return {{"parameters", std::move(parameters)}}; }

json bind(const std::string& target, const std::string& cls, const std::string& op) {
  return {{"target", target}, {"component", cls}, {"operation", op}};
}

namespace {

// The reference points into the "objects" array and holds only until that array grows.
json& root(json& scene, const std::string& name) {
  for (auto& o : scene["objects"]) {
    if (o["name"] == name) return o;
  }
  throw std::logic_error("no root object " + name);
}

json& child(json& parent, const std::string& name) {
  for (auto& o : parent["children"]) {
    if (o["name"] == name) return o;
  }
  throw std::logic_error("no child " + name);
}

json& component(json& o, const std::string& cls) {
  for (auto& c : o["components"]) {
    if (c["class"] == cls) return c["fields"];
  }
  throw std::logic_error("no component " + cls);
}

}  // namespace

void add_to_level(json& scene, int level, json c) {
  // Level 3 resolves to World, Levels, Level3; a level the scene lacks throws instead of being
  // created.
  child(child(root(scene, "World"), "Levels"), "Level" + std::to_string(level))["children"].push_back(std::move(c));
}

void add_to_root(json& scene, const std::string& name, json c) {
  root(scene, name)["children"].push_back(std::move(c));
}

json player_scene() {
  json scene = flow_test::gameplay_scene();
  json& world = root(scene, "World");
  json& hud = root(scene, "HUD");
  json& managers = root(scene, "Managers");

  // Hands: the book (entry 2) plays its destruction; the others are plain.
  json& hand2 = child(child(world, "Hands"), "Hand2");
  // The helper takes its object by value, so the extended copy has to be assigned back into the
  // scene.
  hand2 = with_component(hand2, "Animator", animator({{"destroy", false}}));

  // The player with its camera (the gaze) and body tag; the ragdoll; the
  // death camera; the treasure box with the point the camera turns to.
  json& player = child(world, "Player");
  player["tag"] = "Player";
  // This assignment replaces the children the base scene gave the player.
  player["children"] = {with_component(object("MainCamera"), "Camera")};
  // The new World children are gathered here first: appending them at once could move the array
  // that the player and arrow references point into.
  json additions = json::array();
  additions.push_back(object("Ragdoll", false));
  json dead = with_component(object("DeadCamera"), "Camera");
  dead["components"].push_back({{"class", "cameraMove"}, {"enabled", false}, {"fields", {{"trasitionSpeed", 5.0}}}});
  additions.push_back(dead);
  json box = with_component(object("TreasureBox"), "Animator", animator({{"openBox", false}}));
  box["tag"] = "BOX";
  box["position"] = {0, 0, 20};
  json lid_point = object("LookPoint");
  lid_point["position"] = {0, 1, 0};
  box["children"] = {object("Lid"), object("Hammer"), lid_point};
  additions.push_back(box);
  json& arrow = child(world, "Arrow");
  arrow = with_component(arrow, "Look_At_Target");
  for (auto& a : additions) world["children"].push_back(std::move(a));

  // The context buttons, the drop button and the overlays.
  for (const char* name : {"PickButton", "OpenButton", "ThrowButton", "DropButton"}) {
    hud["children"].push_back(object(name, false));
  }
  json damage = object("Damage", false);
  for (int i = 0; i < 4; ++i) damage["children"].push_back(object("Variant" + std::to_string(i), false));
  hud["children"].push_back(damage);
  hud["children"].push_back(object("Blood", false));
  hud["children"].push_back(with_component(object("Info"), "Text", {{"text", "a line"}}));
  // These fields hold paths as text, so each must match the name and parent of an object added
  // above.
  json& ui = component(hud, "UIManager");
  ui["pickBtn"] = "HUD/PickButton";
  ui["openBtn"] = "HUD/OpenButton";
  ui["throwBtn"] = "HUD/ThrowButton";
  ui["damageImages"] = "HUD/Damage";
  ui["beforeblood"] = "HUD/Blood";

  json& gm = component(managers, "GameManager");
  gm["setTarget"] = "World/Arrow";
  gm["mainCamera"] = "World/Player/MainCamera";
  gm["mysteryBox"] = "World/TreasureBox";
  gm["playerRagdoll"] = "World/Ragdoll";
  gm["deadCamera"] = "World/DeadCamera";
  gm["infoText"] = "HUD/Info";
  // Last: appending a root object moves the others (the references above).
  // The ad component, so that the level-failed and completion hooks are seen.
  scene["objects"].push_back(with_component(object("Ads"), "AdmobScript"));
  return scene;
}

}  // namespace player_test
