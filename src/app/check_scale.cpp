#include "app/check_scale.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string_view>

#include "app/check_geometry.h"
#include "app/scenario_values.h"
#include "enemy/EnemySightNew.h"
#include "platform/physics.h"
#include "platform/rigidbody.h"
#include "player/PlayerDamage.h"
#include "player/cameraMove.h"
#include "player/playerControls.h"

namespace app {

namespace {

using platform::GameObject;
using platform::Vec3;
using scenario_detail::format_number;

constexpr float kEye = game::EnemySightNew::eyeHeight;
// Boxes of one wall meeting within this much are one solid wall.
constexpr float kGap = 0.05f;
constexpr std::string_view door_tags[] = {"Door", "JailDoor", "LeftDoor", "RightDoor"};

// Adding zero turns a -0 (an origin at the feet, less the feet) into 0.
std::string num(float v) { return format_number(static_cast<double>(v + 0.0f)); }

const std::string eye_text = "the enemy's eye point (" + num(kEye) + " above its origin)";

void each_object(const GameObject& o, const std::function<void(const GameObject&)>& visit) {
  visit(o);
  for (std::size_t i = 0; i < o.child_count(); ++i) each_object(o.child(static_cast<std::ptrdiff_t>(i)), visit);
}

bool is_within(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
    if (p == &ancestor) return true;
  }
  return false;
}

// A body standing in the house: where its colliders reach, measured from
// its feet (the bottom of its colliders, which rest on the floor).
struct Body {
  const GameObject* object = nullptr;
  Bounds bounds;
  float origin_above_feet = 0;  // how high the object's origin sits above its feet
  float radius = 0;             // the farthest its colliders reach across from its origin
  float full_width_to = 0;      // above the feet: up to here its widest collider is full width

  static std::optional<Body> of(const GameObject& o) {
    const std::vector<Piece> pieces = body_pieces(o);
    const std::optional<Bounds> b = merged_bounds(pieces);
    if (!b) return std::nullopt;
    Body body{&o, *b, 0, 0, 0};
    const Vec3 at = o.transform().position();
    body.origin_above_feet = at.y - b->min.y;
    for (const Piece& p : pieces) body.radius = std::max(body.radius, reach_across(p.bounds, at));
    // Only the widest part counts: a slim rod up the middle is no body a ray meets.
    for (const Piece& p : pieces) {
      if (reach_across(p.bounds, at) < body.radius - kGap) continue;
      body.full_width_to = std::max(body.full_width_to, app::full_width_top(*p.collider) - b->min.y);
    }
    return body;
  }
  static float reach_across(const Bounds& b, Vec3 at) {
    return std::max({b.max.x - at.x, at.x - b.min.x, b.max.z - at.z, at.z - b.min.z});
  }
  // Heights above the object's origin.
  float low() const { return -origin_above_feet; }
  float high() const { return bounds.height() - origin_above_feet; }
};

class ScaleChecker {
 public:
  ScaleChecker(std::string scene, const runtime::SceneData& data, std::vector<CheckProblem>& out)
      : scene_(std::move(scene)), data_(data), out_(out), house_(House::of(data)) {}

  void run(const std::filesystem::path& content_dir) {
    gather();
    for (const GameObject* e : enemies_) check_enemy(*e);
    if (player_) check_player(*player_);
    for (const GameObject* e : enemies_) {
      if (player_) check_attack(*e, *player_);
      check_patrols(content_dir, scene_, *e, out_);
    }
    check_walls();
    check_doors();
    for (const GameObject* camera : death_cameras_) check_death_camera(*camera);
    if (player_ && gaze_ != nullptr) check_ceilings(*player_, *gaze_);
  }

 private:
  void report(const GameObject* o, std::string problem) {
    out_.push_back(CheckProblem{scene_, o != nullptr ? o->path() : std::string(), std::move(problem)});
  }

  // The enemy hunts with a switched-on EnemySightNew and its levels' spawn
  // entries (a doll carries one switched off, with none); the player is the
  // body tagged "Player"; the gaze rides on the camera.
  void gather() {
    std::vector<const GameObject*> players;
    for (const auto& root : data_.roots) {
      each_object(*root, [&](const GameObject& o) {
        const auto* sight = o.get_component<game::EnemySightNew>();
        if (sight != nullptr && sight->enabled() && !sight->butcherSpawnPoints.empty()) enemies_.push_back(&o);
        if (o.compare_tag("Player") && o.get_component<platform::Rigidbody>() != nullptr) players.push_back(&o);
        if (o.get_component<game::cameraMove>() != nullptr) death_cameras_.push_back(&o);
        if (o.get_component<game::PlayerDamage>() != nullptr) damages_.push_back(&o);
        if (gaze_ == nullptr && o.get_component<game::playerControls>() != nullptr) gaze_ = &o;
      });
    }
    for (const GameObject* e : enemies_) enemy_bodies_.push_back(Body::of(*e));
    if (players.size() != 1) return;
    player_ = Body::of(*players.front());
    if (!player_) report(players.front(), "the player has no solid collider: no sight ray meets it");
  }

  std::optional<Body> body_of_enemy(const GameObject& e) const {
    for (std::size_t i = 0; i < enemies_.size(); ++i) {
      if (enemies_[i] == &e) return enemy_bodies_[i];
    }
    return std::nullopt;
  }

  void check_enemy(const GameObject& e) {
    const std::optional<Body> body = body_of_enemy(e);
    if (!body) {
      report(&e, "the enemy has no solid collider: nothing holds " + eye_text + " and no ray meets it");
    } else if (kEye < body->low() || kEye > body->high()) {
      report(&e, eye_text + " lies outside the enemy's body, whose colliders reach from " + num(body->low()) + " to " +
                     num(body->high()) + " above it");
    }
  }

  void check_player(const Body& player) {
    if (player.full_width_to < kEye) {
      report(player.object, "the player's body is full width only up to " + num(player.full_width_to) +
                                " above its feet (its widest collider's height less radius), below " + eye_text +
                                ": a level sight ray passes over it");
    }
  }

  // The bodies touch at the sum of their reaches across, at the height
  // between their origins; a sighting any closer never happens.
  void check_attack(const GameObject& e, const Body& player) {
    const std::optional<Body> enemy = body_of_enemy(e);
    if (!enemy) return;
    const float across = player.radius + enemy->radius;
    const float closest = std::hypot(across, player.origin_above_feet - enemy->origin_above_feet);
    const float attack = e.get_component<game::EnemySightNew>()->attackDistance;
    if (closest > attack) {
      report(&e, "the bodies' colliders keep the player and the enemy " + num(closest) +
                     " apart at the closest (their radii " + num(player.radius) + " + " + num(enemy->radius) +
                     "), farther than EnemySightNew.attackDistance " + num(attack) + ": the enemy never attacks");
    }
  }

  // What hides the player is solid from the floor up past the eye: a
  // strip hung at the eye's height with a gap below it is no wall.
  float solid_height(std::vector<Bounds> boxes) const {
    std::sort(boxes.begin(), boxes.end(), [](const Bounds& a, const Bounds& b) { return a.min.y < b.min.y; });
    Bounds all = boxes.front();
    for (const Bounds& b : boxes) all = all.merged(b);
    const Piece* floor =
        house_.floor_under({(all.min.x + all.max.x) * 0.5f, all.min.y, (all.min.z + all.max.z) * 0.5f});
    const float base = floor != nullptr ? floor->bounds.max.y : all.min.y;
    float top = base;
    for (const Bounds& b : boxes) {
      if (b.min.y > top + kGap) break;
      top = std::max(top, b.max.y);
    }
    return top - base;
  }

  void check_walls() {
    for (const Wall& wall : house_.walls) {
      const float height = solid_height(wall.boxes);
      if (height <= kEye) {
        report(wall.object, "a wall solid only up to " + num(height) + " above its floor, not above " + eye_text +
                                ": the enemy sees over it");
      }
    }
  }

  void check_doors() {
    for (const auto& root : data_.roots) {
      each_object(*root, [&](const GameObject& o) {
        const bool door = std::any_of(std::begin(door_tags), std::end(door_tags),
                                      [&](std::string_view tag) { return o.compare_tag(tag); });
        if (!door) return;
        std::vector<Bounds> boxes;
        for (const Piece& p : body_pieces(o)) boxes.push_back(p.bounds);
        if (boxes.empty()) return;
        const float height = solid_height(boxes);
        if (height <= kEye) {
          report(&o, "a door solid only up to " + num(height) + " above its floor, not above " + eye_text +
                         ": the enemy sees over it shut");
        }
      });
    }
  }

  void check_death_camera(const GameObject& camera);
  void check_aim(const GameObject& camera, const GameObject& target);
  void check_ceilings(const Body& player, const GameObject& gaze);

  std::string scene_;
  const runtime::SceneData& data_;
  std::vector<CheckProblem>& out_;
  House house_;
  std::vector<const GameObject*> enemies_;
  std::vector<std::optional<Body>> enemy_bodies_;
  std::optional<Body> player_;
  std::vector<const GameObject*> death_cameras_;
  std::vector<const GameObject*> damages_;
  const GameObject* gaze_ = nullptr;
};

// The death camera never moves: it must stand inside the house, over a floor
// and under the tops of the walls, and each point it turns to (8 above its
// view target: the enemy in an attack, the damage death's own object) must
// lie on the killer, not in the air above it.
void ScaleChecker::check_death_camera(const GameObject& camera) {
  const Vec3 at = camera.transform().position();
  const Piece* floor = house_.floor_under(at);
  const std::optional<float> top = house_.walls_top();
  if (floor == nullptr) {
    report(&camera, "the death camera stands over no floor of the house");
  } else if (at.y <= floor->bounds.max.y) {
    report(&camera, "the death camera stands at the floor (" + floor->object->path() + "), not above it");
  } else if (top && at.y >= *top) {
    report(&camera, "the death camera stands at " + num(at.y) + ", above the walls (their tops reach " + num(*top) +
                        "): outside the house");
  }
  for (const GameObject* e : enemies_) check_aim(camera, *e);
  for (const GameObject* d : damages_) check_aim(camera, *d);
}

void ScaleChecker::check_aim(const GameObject& camera, const GameObject& target) {
  constexpr float aim = game::cameraMove::aimAboveTarget;
  for (const GameObject* e : enemies_) {
    if (!is_within(target, *e)) continue;
    const std::optional<Body> body = body_of_enemy(*e);
    if (!body) return;
    const float height = target.transform().position().y - e->transform().position().y + aim;
    if (height < body->low() || height > body->high()) {
      report(&camera, "the death camera aims " + num(aim) + " above " + target.path() + ", " + num(height) +
                          " above the enemy's origin, off its body (" + num(body->low()) + " to " + num(body->high()) +
                          "): it turns to look past the killer");
    }
    return;
  }
}

// The gaze latch clears only on a frame whose ray meets nothing within its
// length, which in a room means looking up: a ceiling within that length
// above the camera keeps it latched for good, unless a layer hides it from
// every ray, and no ceiling should need that.
void ScaleChecker::check_ceilings(const Body& player, const GameObject& gaze) {
  constexpr float reach = game::playerControls::gazeLength;
  const float eye = gaze.transform().position().y - player.bounds.min.y;
  std::set<const GameObject*> reported;
  for (const auto& root : data_.roots) {
    each_object(*root, [&](const GameObject& o) {
      if (is_within(o, *player.object) || reported.contains(&o)) return;
      const bool hidden = o.layer() == platform::ignore_raycast_layer;
      for (const auto& c : o.components()) {
        const auto* collider = dynamic_cast<const platform::Collider*>(c.get());
        if (collider == nullptr || (collider->isTrigger && hidden)) continue;
        const Bounds b = collider_bounds(*collider);
        if (!b.is_slab()) continue;
        for (const Piece& floor : house_.floors) {
          const float above = b.min.y - (floor.bounds.max.y + eye);
          if (above <= 0 || above > reach || !b.overlaps_across(floor.bounds)) continue;
          report(&o, "a ceiling " + num(above) + " above the player's camera over " + floor.object->path() +
                         ", within the gaze's " + num(reach) +
                         (hidden ? ": only the layer \"IgnoreRaycast\" lets looking up clear the gaze latch"
                                 : ": looking up never meets open space, so the gaze latch never clears"));
          reported.insert(&o);
          return;
        }
      }
    });
  }
}

}  // namespace

void check_scale(const std::filesystem::path& content_dir, const std::string& scene, const runtime::SceneData& data,
                 std::vector<CheckProblem>& out) {
  ScaleChecker(scene, data, out).run(content_dir);
}

}  // namespace app
