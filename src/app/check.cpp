/*
 * Loads the scenes of a content folder without playing them and lists what would stop or spoil the
 * game later. check_content reads the settings first, because they decide whether the game's own
 * scenes must be there, then hands each scene that loads to a SceneChecker and to the layout and
 * scale checks, and compares the navigation meshes last. The findings collect in one vector, and a
 * bad scene does not keep the next from being checked. A SceneChecker applies its rules object by
 * object, branches into the level rules at a GameManager, and then walks the scene again for the
 * rule that compares objects with each other. run_check prints the list and turns it into an exit
 * status.
 */
#include "app/check.h"

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <set>
#include <string_view>
#include <system_error>
#include <typeindex>

#include "app/bake.h"
#include "app/check_layout.h"
#include "app/check_scale.h"
#include "enemy/EnemySightNew.h"
#include "flow/GameManager.h"
#include "flow/LevelChanger.h"
#include "flow/UIManager.h"
#include "platform/animator.h"
#include "platform/animator_controller.h"
#include "platform/camera_path.h"
#include "platform/registry.h"
#include "runtime/navmesh_asset.h"
#include "runtime/scene_loader.h"
#include "runtime/settings_file.h"

namespace app {

namespace {

using platform::GameObject;
using Kind = platform::AnimatorParameter::Kind;

// Levels run from 0 to 9. The number is also the index of a level's child under Levels,
// playerspawnpoint and CameraPath, and of its entry in HandObjects and butcherSpawnPoints.
constexpr int level_count = 10;

// The component each tag promises: the gaze and the contacts look the
// component up on whatever carries the tag and stop when it is absent.
struct TagRule {
  std::string_view tag;
  // The name the class is registered under, compared with what class_name returns.
  std::string_view component;
};
constexpr std::array tag_rules{
    TagRule{"Enemy", "EnemySightNew"}, TagRule{"pickUps", "keys"}, TagRule{"LeftDoor", "keys"},
    TagRule{"RightDoor", "keys"},      TagRule{"Door", "Door"},    TagRule{"JailDoor", "Door"},
    TagRule{"Props", "Props"},
};

// Reference fields of the two managers that the game never reads, or fills
// in itself during play (what the gaze meets, what the level start picks):
// the scene may leave them none.
const std::set<std::string, std::less<>> unread_game_manager_fields{
    "wave",         "cameraPath",    "UIManag",     "population",  "pauseBtn", "dummyplayer", "playerSpawnPoints",
    "AICompanion",  "pickPosition",  "Currentkey",  "Currentdoor", "HandKey",  "megahurdles", "AICompanionSpawnPoints",
    "kitchenProps", "pointParticle", "CurrentProp", "hammer",      "anim",     "carriedKey"};
// Matched by the registered field name, as is the set above: a field renamed there but not here is
// reported again when it is none.
const std::set<std::string, std::less<>> unread_ui_manager_fields{
    "skip", "positionsPanel", "playersPositionsPanel", "playerhands", "dropObject", "radar"};

// What an animator must offer. need_parameters tells a parameter that is absent from one that has
// another kind.
struct Parameter {
  // A view that owns nothing: the string literals used in this file live long enough, a temporary
  // string would not.
  std::string_view name;
  Kind kind;
};

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::boolean:
      return "bool";
    case Kind::integer:
      return "int";
    case Kind::number:
      return "float";
    case Kind::trigger:
      return "trigger";
  }
  // Reached only by a value that has no case above.
  return "parameter";
}

// Looks up the dynamic type, so a component held by its base still gives its own name. The
// fallback for an unregistered class is static because a reference to it is returned.
const std::string& class_name(const platform::Component& c) {
  static const std::string unknown = "?";
  const platform::ClassInfo* info = platform::registry().find(std::type_index(typeid(c)));
  return info != nullptr ? info->name() : unknown;
}

// An exact match on the registered name: a subclass registered under another name does not count.
bool carries(const GameObject& o, std::string_view name) {
  return std::any_of(o.components().begin(), o.components().end(),
                     [&](const auto& c) { return class_name(*c) == name; });
}

// A collider on a child of a body counts as part of that body (a hit names
// the body's object), so a tagged child of the enemy's body is the enemy.
bool owned_by_body_with(const GameObject& o, std::string_view name) {
  // Starts at the parent, since the callers' question about the object itself is answered by
  // carries().
  for (const GameObject* p = o.parent(); p != nullptr; p = p->parent()) {
    // The nearest Rigidbody decides and the climb ends there. A tagged hand below a body with
    // EnemySightNew passes; with another Rigidbody between the two, that one is asked instead and
    // the hand fails.
    if (carries(*p, "Rigidbody")) return carries(*p, name);
  }
  return false;
}

// An object counts as within itself, so the root of a level's content belongs to its level.
bool is_within(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
    if (p == &ancestor) return true;
  }
  return false;
}

// Visits a parent before its children. The visitor cannot end the walk, which is why the searches
// below keep a flag or a first hit and let the rest pass by.
void each_object(const GameObject& o, const std::function<void(const GameObject&)>& visit) {
  visit(o);
  for (std::size_t i = 0; i < o.child_count(); ++i) each_object(o.child(static_cast<std::ptrdiff_t>(i)), visit);
}

// Made for one run over one scene. It refers to the scene data and the problem list without owning
// them, so both must outlive it.
class SceneChecker {
 public:
  SceneChecker(std::string scene, const runtime::SceneData& data, std::vector<CheckProblem>& out)
      : scene_(std::move(scene)), data_(data), out_(out) {}

  void run() {
    for (const auto& root : data_.roots) {
      each_object(*root, [this](const GameObject& o) { check_object(o); });
    }
    // Compares spots with doors anywhere in the scene, so it stands outside the walk over single
    // objects.
    check_open_spots();
  }

 private:
  // A null object leaves the path empty, and CheckProblem::line then drops that part.
  void report(const GameObject* o, std::string missing) {
    out_.push_back(CheckProblem{scene_, o != nullptr ? o->path() : std::string(), std::move(missing)});
  }

  void check_object(const GameObject& o) {
    for (const TagRule& rule : tag_rules) {
      // The component may sit on the object or on the body that owns it; the tag is at fault only
      // when both lack it.
      if (o.compare_tag(rule.tag) && !carries(o, rule.component) && !owned_by_body_with(o, rule.component)) {
        report(&o, "tagged \"" + std::string(rule.tag) + "\" but carries no " + std::string(rule.component));
      }
    }
    check_tag_animators(o);
    check_pose_targets(o);
    // Each manager met is checked by its own fields, while scene_manager(), used for boxes and
    // open spots, settles for the first in the scene.
    if (const auto* manager = o.get_component<game::GameManager>()) {
      check_references(o, *manager, unread_game_manager_fields);
      check_levels(o, *manager);
    }
    if (const auto* hud = o.get_component<game::UIManager>()) check_references(o, *hud, unread_ui_manager_fields);
    if (const auto* fade = o.get_component<game::LevelChanger>()) {
      check_references(o, *fade, {});
      if (fade->anim) need_parameters(*fade->anim, {{"FadeOut", Kind::trigger}}, "the fade");
    }
  }

  // Every reference field the game reads is set: a none one stops the
  // operation that needs it in the middle of play.
  void check_references(const GameObject& o, const platform::Component& c,
                        const std::set<std::string, std::less<>>& unread) {
    const platform::ClassInfo* info = platform::registry().find(std::type_index(typeid(c)));
    // An unregistered class has no field list to go by.
    if (info == nullptr) return;
    for (const platform::FieldInfo& field : info->fields()) {
      if (field.is_static || unread.contains(field.name)) continue;
      // Tests for a part of the type text, so a list of references qualifies as well as a single
      // one.
      if (field.type.find("reference") == std::string::npos) continue;
      // The field is read through its own serialisation, in which a none reference shows as null.
      // This way one loop serves components of different classes.
      const nlohmann::json value = field.write(c);
      const std::string label = info->name() + "." + field.name;
      if (value.is_null()) {
        report(&o, label + " is none");
      } else if (value.is_array()) {
        // The entries are tested one by one and named by index, as in GameManager.HandObjects[3].
        // An empty list passes here; where a level needs an entry, check_levels tests the length.
        for (std::size_t i = 0; i < value.size(); ++i) {
          if (value[i].is_null()) report(&o, label + "[" + std::to_string(i) + "] is none");
        }
      }
    }
  }

  // A holder that is none skips its tests in the loop, or one missing reference would be repeated
  // for ten levels.
  void check_levels(const GameObject& o, const game::GameManager& gm) {
    const GameObject* levels = gm.Levels.get();
    const GameObject* spawns = gm.playerspawnpoint.get();
    const GameObject* paths = gm.CameraPath.get();
    const game::EnemySightNew* enemy = gm.butcher ? gm.butcher->get_component<game::EnemySightNew>() : nullptr;
    if (gm.butcher && enemy == nullptr) report(gm.butcher.get(), "the enemy carries no EnemySightNew");
    for (int level = 0; level < level_count; ++level) {
      const std::string at = "level " + std::to_string(level) + ": ";
      const auto index = static_cast<std::size_t>(level);
      // Children count from 0, so level n needs n + 1 of them: with 8 spawn points, levels 8 and 9
      // are reported.
      if (spawns != nullptr && spawns->child_count() <= index)
        report(spawns, at + "no player spawn point (child " + std::to_string(level) + ")");
      if (enemy != nullptr) {
        const auto& entries = enemy->butcherSpawnPoints;
        // The length is tested first, because the index is valid only then. A none entry counts as
        // missing too.
        if (entries.size() <= index || !entries[index]) {
          report(gm.butcher.get(),
                 at + "no enemy spawn entry (EnemySightNew.butcherSpawnPoints[" + std::to_string(level) + "])");
        } else if (entries[index]->child_count() == 0) {
          report(entries[index].get(), at + "the enemy spawn entry has no waypoints (children)");
        }
      }
      if (paths != nullptr) {
        // Null stands both for a missing child and for a child without the component; the message
        // names both needs.
        const auto* path =
            paths->child_count() > index ? paths->child(level).get_component<platform::CameraPathAnimator>() : nullptr;
        if (path == nullptr) {
          report(paths, at + "no opening camera path (child " + std::to_string(level) + " with a CameraPathAnimator)");
        } else if (path->points.empty()) {
          report(&paths->child(level), at + "the opening camera path has no points");
        }
      }
      // Only the length is tested here, not whether the entry is set.
      if (gm.HandObjects.size() <= index)
        report(&o, at + "no hand-held entry (GameManager.HandObjects[" + std::to_string(level) + "])");
      // The count is tested before child(level) is called. Null can also mean that there is no
      // Levels object, so the next line asks for `levels` again before it reports.
      const GameObject* content = levels != nullptr && levels->child_count() > index ? &levels->child(level) : nullptr;
      if (levels != nullptr && content == nullptr) {
        report(levels, at + "no level content (child " + std::to_string(level) + ")");
      } else if (content != nullptr) {
        // Without content the level has its one report already, and its goal is not looked for,
        // even where it is kept elsewhere, like the dolls of levels 6 and 7.
        check_win_path(level, *content, gm);
      }
    }
    // Once per manager and not per level: these entries are picked by fixed index.
    check_hand_animators(gm);
    if (gm.buttonsAnimator) {
      need_parameters(*gm.buttonsAnimator,
                      {{"pick", Kind::boolean},
                       {"open", Kind::boolean},
                       {"throw", Kind::boolean},
                       {"spray", Kind::boolean},
                       {"attack", Kind::boolean}},
                      "the context-button bar");
    }
    if (gm.butcher) {
      if (const auto* anim = gm.butcher->get_component<platform::Animator>()) {
        need_parameters(*anim,
                        {{"Investigate", Kind::boolean},
                         {"attack", Kind::boolean},
                         {"sleep", Kind::boolean},
                         {"ready", Kind::boolean},
                         {"ReadyToAttack", Kind::boolean},
                         {"Die", Kind::trigger}},
                        "the enemy");
        // Layer 1 is the chase, layer 2 the attack: their weights are set during play.
        const std::size_t layers = anim->controller
                                       ? std::max(anim->controller->layers.size(), anim->layerWeights.size())
                                       : anim->layerWeights.size();
        // The larger of the controller's layers and the animator's own weights counts, so 2 layers
        // with 3 weights pass. Index 2 is the highest one used, hence 3.
        if (layers < 3)
          report(gm.butcher.get(),
                 "the enemy's animator has " + std::to_string(layers) + " layers, needs 3 (chase and attack weights)");
      } else {
        report(gm.butcher.get(), "the enemy carries no Animator");
      }
    }
  }

  // The way each level is won must be there: the goal a playthrough reaches.
  void check_win_path(int level, const GameObject& content, const game::GameManager& gm) {
    const std::string at = "level " + std::to_string(level) + ": ";
    bool found = false;
    // Says what the level needs; it is read only when nothing was found.
    std::string wanted;
    switch (level) {
      case 0:
        wanted = "an event in the level content that calls catRun";
        // Once `found` is true the short circuit skips the costly look into the event fields,
        // though the walk goes on.
        each_object(content, [&](const GameObject& o) { found = found || calls(o, "catRun"); });
        break;
      case 1:
      case 3:
      case 4: {
        // The three levels share one rule and differ in the tag of the door that wins.
        const std::string_view tag = level == 1 ? "Door" : level == 3 ? "LeftDoor" : "JailDoor";
        wanted = "a door tagged \"" + std::string(tag) + "\" whose animator's controller calls gameWin";
        each_object(content, [&](const GameObject& o) {
          const auto* anim = o.get_component<platform::Animator>();
          // The tag, the animator and the event must meet on one object; an animator on a child of
          // the door does not count.
          found = found || (o.compare_tag(tag) && anim != nullptr && controller_calls(*anim, "gameWin"));
        });
        break;
      }
      case 2:
        wanted = "a drop zone (dropObjects)";
        each_object(content, [&](const GameObject& o) { found = found || carries(o, "dropObjects"); });
        break;
      case 5: {
        int props = 0;
        // The condition adds 0 or 1. Props count at any depth of the level's content, but only
        // with both the tag and the component.
        each_object(content, [&](const GameObject& o) { props += o.compare_tag("Props") && carries(o, "Props"); });
        found = count_reachable(gm.maxPropsCount, props, "GameManager.maxPropsCount",
                                "props (tagged \"Props\", carrying Props)", wanted);
        break;
      }
      case 6:
      case 7: {
        int dolls = 0;
        if (gm.AIDolls) {
          // Direct children only, unlike the props above. With AIDolls none, the count stays 0 and
          // the message says so.
          for (std::size_t i = 0; i < gm.AIDolls->child_count(); ++i) {
            const GameObject& d = gm.AIDolls->child(static_cast<std::ptrdiff_t>(i));
            dolls += d.compare_tag("Enemy") && d.get_component<game::EnemySightNew>() != nullptr;
          }
        }
        found = count_reachable(gm.maxEnemyCount, dolls, "GameManager.maxEnemyCount",
                                "dolls under GameManager.AIDolls (tagged \"Enemy\", carrying EnemySightNew)", wanted);
        break;
      }
      case 8:
        wanted = "the treasure box (GameManager.mysteryBox, tagged \"BOX\") in the level content";
        // The box must lie in this level's own content; one placed under another level does not
        // count.
        found = gm.mysteryBox && gm.mysteryBox->compare_tag("BOX") && is_within(*gm.mysteryBox, content);
        break;
      case 9:
        wanted = "the hammer (GameManager.HandObjects[9] with an Animator)";
        // The length is tested before entry 9 is touched. Whether its animator has the right
        // parameter is left to check_hand_animators.
        found = gm.HandObjects.size() > 9 && gm.HandObjects[9] &&
                gm.HandObjects[9]->get_component<platform::Animator>() != nullptr;
        break;
      default:
        // Returns before the report, so a level number without a case here is not checked for a
        // goal. A raised level_count needs a new case too.
        return;
    }
    if (!found) report(&content, at + "no way to win: needs " + wanted);
  }

  // A level won when a count rising by one from 0 reaches `needed` exactly
  // (each thing counted once) is won only when 1 <= needed <= there.
  static bool count_reachable(int needed, int there, const std::string& field, const std::string& things,
                              std::string& wanted) {
    // With 0 needed, the first thing counted makes 1 and has already passed the goal, so no number
    // of things in the scene would help.
    if (needed < 1) {
      wanted =
          field + " of at least 1 (the count that must reach it rises from 0 by one), is " + std::to_string(needed);
      return false;
    }
    // Filled in on success as well. With 5 needed, 3 there gives false and a message that ends in
    // "found 3"; 7 there gives true, since the spare ones do no harm.
    wanted = std::to_string(needed) + " " + things + ", found " + std::to_string(there);
    return there >= needed;
  }

  void check_hand_animators(const game::GameManager& gm) {
    // The index into HandObjects with the parameter that the animator of that entry must have.
    const std::array<std::pair<std::size_t, Parameter>, 3> hands{
        std::pair{std::size_t{1}, Parameter{"spray", Kind::boolean}},
        std::pair{std::size_t{2}, Parameter{"destroy", Kind::boolean}},
        std::pair{std::size_t{9}, Parameter{"hammerHit", Kind::boolean}}};
    for (const auto& [entry, parameter] : hands) {
      // An absent or none entry is passed over, since there is no animator to ask; the length of
      // the list is tested in check_levels.
      if (gm.HandObjects.size() <= entry || !gm.HandObjects[entry]) continue;
      const GameObject& o = *gm.HandObjects[entry];
      const auto* anim = o.get_component<platform::Animator>();
      const std::string who = "hand-held entry " + std::to_string(entry);
      if (anim == nullptr) {
        report(&o, who + " carries no Animator (needs " + kind_name(parameter.kind) + " \"" +
                       std::string(parameter.name) + "\")");
      } else {
        need_parameters(*anim, {parameter}, who);
      }
    }
  }

  // A pose that names no object below its animator moves nothing at run time.
  void check_pose_targets(const GameObject& o) {
    const auto* anim = o.get_component<platform::Animator>();
    if (anim == nullptr || !anim->controller) return;
    for (const std::string& path : anim->controller->poseTargets) {
      // The paths are looked up from the object that carries the animator, so moving or renaming a
      // child breaks them although the controller is unchanged.
      if (o.find_descendant(path) == nullptr) {
        report(&o, "animator controller '" + anim->controller->name + "' poses '" + path +
                       "', which is not below the object");
      }
    }
  }

  void check_tag_animators(const GameObject& o) {
    // Built once and shared by all objects, so it must not be changed per object; the box rule
    // below works on a copy.
    static const std::array<std::pair<std::string_view, std::vector<Parameter>>, 7> by_tag{
        std::pair<std::string_view, std::vector<Parameter>>{"LeftDoor", {{"left", Kind::boolean}}},
        {"RightDoor", {{"right", Kind::boolean}}},
        {"Door", {{"doorOpened", Kind::boolean}}},
        {"JailDoor", {{"jailRoomDoor", Kind::boolean}}},
        {"BOX", {}},  // ordinary box or treasure box: decided below
        {"Enemy", {{"Die", Kind::trigger}}},
        {"Cat", {{"eat", Kind::boolean}, {"run", Kind::boolean}}}};
    for (const auto& [tag, parameters] : by_tag) {
      if (!o.compare_tag(tag)) continue;
      const auto* anim = o.get_component<platform::Animator>();
      std::vector<Parameter> wanted = parameters;
      if (tag == "BOX") {
        // Told apart by identity, not by name: the object that mysteryBox refers to needs the bool
        // openBox, another box the trigger BoxOpen. Without a manager every box is an ordinary
        // one.
        const auto* gm = scene_manager();
        wanted = {gm != nullptr && gm->mysteryBox.get() == &o ? Parameter{"openBox", Kind::boolean}
                                                              : Parameter{"BoxOpen", Kind::trigger}};
      }
      if (anim == nullptr) {
        // Doors and boxes open through their animator; the enemy's is checked with the manager.
        if (tag != "Enemy" && tag != "Cat") report(&o, "tagged \"" + std::string(tag) + "\" but carries no Animator");
        // Nothing to look the parameters up in. A cat without an animator gets no report.
        continue;
      }
      need_parameters(*anim, wanted, "tagged \"" + std::string(tag) + "\"");
    }
  }

  // An open spot (moveto1) raises the open button, and the button stays up
  // until the gaze meets open space, which inside the house it hardly ever
  // does: it is carried to any door of the level. At a locked door it then
  // opens the door with the key only looked at, never carried. So no open
  // spot may share a level with a door that needs a key (content outside
  // every level's content is there in all of them).
  void check_open_spots() {
    // Both lists are filled before they are compared, because a door may come before or after its
    // spot in the walk.
    std::vector<const GameObject*> spots;
    std::vector<const GameObject*> locked;
    for (const auto& root : data_.roots) {
      each_object(*root, [&](const GameObject& o) {
        if (carries(o, "moveto1")) spots.push_back(&o);
        // LeftDoor and RightDoor are not collected; a door counts by one of these two tags
        // together with the Door component.
        if ((o.compare_tag("Door") || o.compare_tag("JailDoor")) && carries(o, "Door")) locked.push_back(&o);
      });
    }
    for (const GameObject* spot : spots) {
      const int spot_level = level_of(*spot);
      for (const GameObject* door : locked) {
        const int door_level = level_of(*door);
        // Different levels are harmless only when both are known. A spot in 2 and a door in 4 are
        // skipped; a spot in 2 with a door in 2, or with one at -1, is reported, and so are two at
        // -1.
        if (spot_level != door_level && spot_level >= 0 && door_level >= 0) continue;
        // One report for each pair: a spot that shares its level with two such doors is named
        // twice.
        report(spot, "an open spot (moveto1) in the level of " + door->path() +
                         ", a door that needs a key: it raises the open button without the key in the hands");
      }
    }
  }

  // The level whose content holds `o`, or -1 outside every level's content.
  int level_of(const GameObject& o) {
    const game::GameManager* gm = scene_manager();
    const GameObject* levels = gm != nullptr ? gm->Levels.get() : nullptr;
    // Without a Levels object everything is at -1, and check_open_spots then treats all spots and
    // doors as sharing a level.
    if (levels == nullptr) return -1;
    for (std::size_t i = 0; i < levels->child_count(); ++i) {
      // The position among the children of Levels is the level number, so their order in the scene
      // matters.
      if (is_within(o, levels->child(static_cast<std::ptrdiff_t>(i)))) return static_cast<int>(i);
    }
    return -1;
  }

  // Searches at the first call and keeps the answer, since it is asked again for each box, spot
  // and door.
  const game::GameManager* scene_manager() {
    if (!manager_searched_) {
      // A flag of its own, because a null manager_ is also the answer for a scene without one,
      // which would otherwise be searched anew at each call.
      manager_searched_ = true;
      for (const auto& root : data_.roots) {
        each_object(*root, [this](const GameObject& o) {
          // The first manager in walk order is kept.
          if (manager_ == nullptr) manager_ = o.get_component<game::GameManager>();
        });
      }
    }
    return manager_;
  }

  void need_parameters(const platform::Animator& anim, const std::vector<Parameter>& wanted, const std::string& who) {
    for (const Parameter& p : wanted) {
      const auto matches = [&](const platform::AnimatorParameter& have) { return have.name == p.name; };
      const platform::AnimatorParameter* have = nullptr;
      // The animator's own parameters come before the controller's. When both have the name, the
      // animator's one decides the kind, even if the controller's would fit.
      if (auto it = std::find_if(anim.parameters.begin(), anim.parameters.end(), matches);
          it != anim.parameters.end()) {
        have = &*it;
      } else if (anim.controller) {
        const auto& ps = anim.controller->parameters;
        if (auto jt = std::find_if(ps.begin(), ps.end(), matches); jt != ps.end()) have = &*jt;
      }
      const std::string what = std::string(kind_name(p.kind)) + " \"" + std::string(p.name) + "\"";
      if (have == nullptr) {
        // Reported at the object that holds the animator, which may not be the one being checked;
        // `who` tells whose need it is.
        report(&anim.game_object(), who + ": animator lacks " + what);
      } else if (have->kind != p.kind) {
        // The name alone is not enough: an openBox declared as a trigger gives "is a trigger,
        // needs a bool".
        report(&anim.game_object(), who + ": animator parameter \"" + std::string(p.name) + "\" is a " +
                                        kind_name(have->kind) + ", needs a " + kind_name(p.kind));
      }
    }
  }

  // Looks through the states of all layers, whether or not a transition leads to them, so it shows
  // that the call exists, not that play reaches it.
  static bool controller_calls(const platform::Animator& anim, std::string_view operation) {
    if (!anim.controller) return false;
    for (const auto& layer : anim.controller->layers) {
      for (const auto& state : layer.states) {
        for (const auto& event : state.events) {
          if (event.call == operation) return true;
        }
      }
    }
    return false;
  }

  // Whether any event field of the object's components binds `operation`.
  static bool calls(const GameObject& o, std::string_view operation) {
    for (const auto& c : o.components()) {
      const platform::Component& component = *c;  // typeid of a plain reference, not of a call
      const platform::ClassInfo* info = platform::registry().find(std::type_index(typeid(component)));
      if (info == nullptr) continue;
      for (const platform::FieldInfo& field : info->fields()) {
        if (field.is_static || field.type != "event") continue;
        // The binding is searched in its serialised form, so nothing here depends on how an event
        // field stores its targets.
        if (mentions(field.write(*c), operation)) return true;
      }
    }
    return false;
  }

  // Descends through arrays and objects and accepts a string value equal to the name at any depth.
  // Object keys are not compared, and a longer string that contains the name does not match.
  static bool mentions(const nlohmann::json& j, std::string_view operation) {
    if (j.is_string()) return j.get_ref<const std::string&>() == operation;
    if (j.is_structured()) {
      for (const auto& item : j) {
        if (mentions(item, operation)) return true;
      }
    }
    return false;
  }

  std::string scene_;
  const runtime::SceneData& data_;
  std::vector<CheckProblem>& out_;
  bool manager_searched_ = false;
  // Null until the search has run, and afterwards when the scene has no manager.
  const game::GameManager* manager_ = nullptr;
};

// The scenes the game opens by name: the splash the tool starts from, and
// the three that the game's own components load.
constexpr std::array<std::string_view, 4> game_scenes{"GamePlay", "LevelSelection", "MainMenu", "Splash"};
// Keeps the reports of missing scenes in name order, the order in which the scenes found are
// checked.
static_assert(std::is_sorted(game_scenes.begin(), game_scenes.end()));

// Reads settings.json with the reader `tour` and `trace` use, so that a file
// they refuse is a problem here too. Returns whether the folder says it is a
// fixture (a test's partial content), which need not hold the game's scenes.
bool check_settings(const std::filesystem::path& content_dir, std::vector<CheckProblem>& problems) {
  runtime::SettingsFile settings;
  std::string error;
  if (!settings.read(content_dir / "settings.json", &error)) {
    problems.push_back({"settings.json", "", "refused (tour and trace stop on it): " + error});
    // A refused file counts as no fixture, so the game's scenes are then required as well.
    return false;
  }
  // Only the exact text "true" marks a fixture; an absent setting or another spelling leaves the
  // full check on.
  return settings.get(fixture_setting) == "true";
}

}  // namespace

std::string CheckProblem::line() const {
  // With an object the line reads "GamePlay: Levels/Level0: ...", without one "GamePlay: ...".
  return object.empty() ? scene + ": " + missing : scene + ": " + object + ": " + missing;
}

std::vector<CheckProblem> check_content(const std::filesystem::path& content_dir) {
  std::vector<CheckProblem> problems;
  const bool fixture = check_settings(content_dir, problems);
  std::vector<std::string> scenes;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(content_dir / "scenes", ec)) {
    // Files with another extension or an unsafe name are passed over without a report.
    if (entry.path().extension() == ".json" && runtime::is_safe_scene_name(entry.path().stem().string())) {
      scenes.push_back(entry.path().stem().string());
    }
  }
  // When the folder cannot be opened, the loop above has not run and the list is empty, so the
  // game's scenes are reported as missing too, unless this is a fixture.
  if (ec) problems.push_back({content_dir.string(), "", "no scenes folder: " + ec.message()});
  // The binary search below needs this order, and the reports follow it.
  std::sort(scenes.begin(), scenes.end());
  if (!fixture) {
    for (std::string_view name : game_scenes) {
      if (!std::binary_search(scenes.begin(), scenes.end(), name)) {
        problems.push_back({std::string(name), "",
                            "missing: the game loads it by name (" + runtime::scene_file(content_dir, name).string() +
                                "); a folder that is not the whole game says so with \"" +
                                std::string(fixture_setting) + "\": \"true\" in settings.json"});
      }
    }
  }
  for (const auto& name : scenes) {
    runtime::SceneLoadResult loaded = runtime::load_scene(content_dir, name);
    if (!loaded.ok()) {
      problems.push_back({name, "", "does not load: " + loaded.error_text()});
      // There is no scene to look into, so its other checks are skipped.
      continue;
    }
    SceneChecker(name, *loaded.scene, problems).run();
    check_layout(name, *loaded.scene, problems);
    check_scale(content_dir, name, *loaded.scene, problems);
  }
  // Through the reader the game loads meshes with: what it refuses is refused here.
  for (const auto& name : scenes_with_navigation(content_dir)) {
    std::string error;
    if (!runtime::navmesh_is_current(content_dir, name, error))
      problems.push_back({name, "", "navigation mesh: " + error});
  }
  return problems;
}

int run_check(const std::filesystem::path& content_dir, std::ostream& out, std::ostream& err) {
  const auto problems = check_content(content_dir);
  // The problems go to `err` and the summary to `out`, so the two can be redirected apart.
  for (const auto& p : problems) err << p.line() << '\n';
  if (problems.empty()) {
    out << "content " << content_dir.string() << ": no problems\n";
    return 0;
  }
  out << problems.size() << (problems.size() == 1 ? " problem\n" : " problems\n");
  // One problem or many give the same status; the number is in the summary.
  return 1;
}

}  // namespace app
