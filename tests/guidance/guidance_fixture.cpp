/*
 * Builds the guidance test scene as JSON by extending the gameplay fixture's scene, then offers
 * helpers that drive a world opened from it. guidance_scene adds the new objects and wires them
 * together by path, ending with the GameManager's references to them. The zone reports to a text
 * object through its events, so a test can read which event fired. The helpers call the zone's
 * hooks directly, while hand_over goes through the real OK button.
 */
#include "guidance/guidance_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "guidance/PlayerEvents.h"
#include "platform/errors.h"
#include "platform/widgets.h"
#include "support/scene_json.h"

namespace guidance_test {

using nlohmann::json;

namespace {

using support::scene_json::child_named;
using support::scene_json::component_of;
using support::scene_json::object;
using support::scene_json::with_component;

// One event call in the scene format: the PlayerHelp on World/EventLog gets loadInformation with
// the given word.
json note(const std::string& what) {
  return {{"target", "World/EventLog"}, {"component", "PlayerHelp"}, {"operation", "loadInformation"}, {"arg", what}};
}

}  // namespace

std::string opening_line(int level) { return "Opening objective of level " + std::to_string(level); }
std::string information_line(int level) { return "Information line of level " + std::to_string(level); }

json guidance_scene() {
  json scene = flow_test::gameplay_scene();
  // These references stay valid because the top-level array does not grow below. References to
  // children are a different matter: a push_back on "children" may move its elements, so Arrow,
  // Timer and Objectives are looked up only after the pushes to their parents are done.
  json& world = scene["objects"][0];
  json& hud = scene["objects"][1];
  json& managers = scene["objects"][2];

  json openings = json::array();
  json information = json::array();
  for (int i = 0; i < 10; ++i) {
    openings.push_back(opening_line(i));
    information.push_back(information_line(i));
  }

  // The enemy's animator with every parameter and layer the timer and the chase use.
  json& butcher = child_named(world, "Butcher");
  // Replaces the whole fields object, so whatever the base scene gave this Animator is gone. The
  // GameManager's fields further down are set one at a time and keep the rest.
  component_of(butcher, "Animator")["fields"] = {
      {"parameters",
       {{"sleep", false}, {"attack", false}, {"ready", false}, {"ReadyToAttack", false}, {"Investigate", false}}},
      {"layerWeights", {1, 0, 0}}};

  json zone = with_component(object("Zone"), "PlayerEvents",
                             {{"OnEnterEvent", {note("entered")}}, {"OnExitEvent", {note("left")}}});
  zone = with_component(zone, "BoxCollider", {{"isTrigger", true}, {"size", {2, 2, 2}}});
  // Apart from the bodies: the tests decide who enters and leaves, so the
  // physics step must not report overlaps of its own.
  zone["position"] = {50, 0, 0};
  json player_body = with_component(object("PlayerBody"), "BoxCollider");
  player_body["tag"] = "Player";
  json cat_body = with_component(object("CatBody"), "SphereCollider");
  cat_body["tag"] = "Cat";
  // Away from the zone: the tests report the contacts themselves, and the
  // physics facility would report an overlap of its own.
  player_body["position"] = {20, 0, 0};
  cat_body["position"] = {-20, 0, 0};
  world["children"].push_back(zone);
  world["children"].push_back(player_body);
  world["children"].push_back(cat_body);
  // The help text writes to the Text on its own object, which makes the log readable in one place.
  world["children"].push_back(
      with_component(with_component(object("EventLog"), "Text"), "PlayerHelp", {{"objectivesText", "World/EventLog"}}));
  // Starts inactive, since revealing it is what starts the typing. Three letters keep the frames
  // countable: "A" on activation, "Abc" two frames later.
  world["children"].push_back(with_component(object("SecretNote", false), "DollSecrets",
                                             {{"objectivesText", "HUD/SecretLine"}, {"sentence", {"Abc"}}}));

  json& arrow = child_named(world, "Arrow");
  arrow = with_component(arrow, "Look_At_Target", {{"levels", "World/Levels"}});
  child_named(child_named(child_named(world, "Levels"), "Level6"), "Target0")["position"] = {3, 0, 4};

  // The timer carries its own text.
  json& timer = child_named(world, "Timer");
  timer = with_component(with_component(timer, "Text"), "MyTimer");

  json info = with_component(object("InfoLine"), "Text");
  info["children"] = {with_component(object("Bulb0"), "Image"), with_component(object("Bulb1"), "Image")};
  hud["children"].push_back(info);
  hud["children"].push_back(with_component(object("SecretLine"), "Text"));
  json& objectives = child_named(hud, "Objectives");
  objectives =
      with_component(objectives, "NewObjectives", {{"objectivesText", "HUD/Objectives/Line"}, {"sentence", openings}});

  json& fields = component_of(managers, "GameManager")["fields"];
  fields["infoText"] = "HUD/InfoLine";
  fields["setTarget"] = "World/Arrow";
  fields["bulb"] = {"HUD/InfoLine/Bulb0", "HUD/InfoLine/Bulb1"};
  fields["sentence"] = information;
  return scene;
}

// Returns a reference to the live text, so a test can also overwrite it.
std::string& GuidanceWorld::info_text() { return game::GameManager::instance->infoText->text; }

// Position plays no part here: the zone stands at x = 50 and the bodies at 20 and -20, so a
// contact happens only when a test asks for it.
void GuidanceWorld::enter_zone(platform::Collider& body) {
  auto& zone = object("World/Zone").need_component<game::PlayerEvents>();
  platform::guarded(&zone, "on_trigger_enter", [&] { zone.on_trigger_enter(body); });
}

void GuidanceWorld::leave_zone(platform::Collider& body) {
  auto& zone = object("World/Zone").need_component<game::PlayerEvents>();
  platform::guarded(&zone, "on_trigger_exit", [&] { zone.on_trigger_exit(body); });
}

// The order matters: the opening frames bring up the OK button, the queued click is handled by the
// next step, and one scaled second lets the handover finish. ASSERT_TRUE returns from this
// function only, so after a failure the calling test still runs on.
void GuidanceWorld::hand_over() {
  world().step_frames(2);
  world().queue_click(*game::UIManager::instance->ok);
  world().step();
  advance_scaled(1.0);
  ASSERT_TRUE(game::GameManager::instance->player->active_in_hierarchy());
}

}  // namespace guidance_test
