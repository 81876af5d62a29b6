/*
 * Turns the colliders of a loaded scene into upright world-space boxes, then gathers them into
 * bodies, floors and walls. Both body_pieces and House::of walk the object trees, skip triggers
 * and box the remaining colliders with collider_bounds; floor_under and walls_top then read the
 * lists House::of filled. Pieces and walls hold plain pointers into the scene, so the scene must
 * outlive them.
 */
#include "app/check_geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/rigidbody.h"
#include "runtime/navmesh_asset.h"

namespace app {

using platform::Vec3;

namespace {

// Rounding in the scene's numbers: a wall standing on a floor's edge, a
// floor's top and a point placed on it.
constexpr float kSlack = 0.01f;

Bounds around(Vec3 centre, Vec3 half) { return {centre - half, centre + half}; }

Vec3 abs_of(Vec3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }

void each_below(const platform::GameObject& o, const std::function<void(const platform::GameObject&)>& visit) {
  visit(o);
  for (std::size_t i = 0; i < o.child_count(); ++i) each_below(o.child(static_cast<std::ptrdiff_t>(i)), visit);
}

template <class Visit>
void each_collider(const platform::GameObject& o, Visit&& visit) {
  for (const auto& c : o.components()) {
    if (const auto* collider = dynamic_cast<const platform::Collider*>(c.get()); collider != nullptr && c->alive())
      visit(*collider);
  }
}

}  // namespace

float Bounds::thickness() const { return std::min(max.x - min.x, max.z - min.z); }

// A box 3 high and 0.2 thick stands, since 3 >= 0.8; one 2 high and 0.6 thick does not, since 2 <
// 2.4.
bool Bounds::stands() const { return !is_slab() && height() >= wall_slenderness * thickness(); }

bool Bounds::covers(Vec3 p) const {
  return p.x >= min.x - kSlack && p.x <= max.x + kSlack && p.z >= min.z - kSlack && p.z <= max.z + kSlack;
}

// Strict comparisons without slack: boxes that merely share an edge do not overlap.
bool Bounds::overlaps_across(const Bounds& other) const {
  return min.x < other.max.x && other.min.x < max.x && min.z < other.max.z && other.min.z < max.z;
}

Bounds Bounds::merged(const Bounds& other) const { return {glm::min(min, other.min), glm::max(max, other.max)}; }

Bounds collider_bounds(const platform::Collider& collider) {
  const platform::Transform& t = collider.game_object().transform();
  const platform::Quat q = t.rotation();
  const Vec3 centre = t.position() + platform::rotate(q, collider.center);
  if (const auto* box = dynamic_cast<const platform::BoxCollider*>(&collider)) {
    // Each half axis is rotated on its own and its absolute parts are summed, which gives the
    // tightest upright box. Half sides (2, 1, 0.5) turned 90 degrees about y become (0.5, 1, 2).
    const Vec3 h = box->size * 0.5f;
    return around(centre, abs_of(platform::rotate(q, {h.x, 0, 0})) + abs_of(platform::rotate(q, {0, h.y, 0})) +
                              abs_of(platform::rotate(q, {0, 0, h.z})));
  }
  if (const auto* sphere = dynamic_cast<const platform::SphereCollider*>(&collider)) {
    return around(centre, Vec3(sphere->radius));
  }
  if (const auto* capsule = dynamic_cast<const platform::CapsuleCollider*>(&collider)) {
    // Half the distance between the cap centres: height 2 and radius 0.5 give 0.5. A capsule
    // shorter than its two caps is clamped to 0 and measured as a sphere.
    const float shaft = std::max(0.0f, capsule->height * 0.5f - capsule->radius);
    return around(centre, abs_of(platform::rotate(q, {0, shaft, 0})) + Vec3(capsule->radius));
  }
  return around(centre, Vec3(0));
}

float full_width_top(const platform::Collider& collider) {
  const Bounds b = collider_bounds(collider);
  if (const auto* capsule = dynamic_cast<const platform::CapsuleCollider*>(&collider)) return b.max.y - capsule->radius;
  if (dynamic_cast<const platform::SphereCollider*>(&collider) != nullptr) return (b.min.y + b.max.y) * 0.5f;
  return b.max.y;
}

std::vector<Piece> body_pieces(const platform::GameObject& root) {
  const platform::Rigidbody* body = root.get_component<platform::Rigidbody>();
  std::vector<Piece> pieces;
  each_below(root, [&](const platform::GameObject& o) {
    // Without a body on the root, `body` is null and matches just the objects that no body owns. A
    // child with its own body is left out, though the walk still goes below it.
    if (o.get_component_in_parent<platform::Rigidbody>() != body) return;
    each_collider(o, [&](const platform::Collider& c) {
      if (!c.isTrigger) pieces.push_back({&o, &c, collider_bounds(c)});
    });
  });
  return pieces;
}

std::optional<Bounds> merged_bounds(const std::vector<Piece>& pieces) {
  if (pieces.empty()) return std::nullopt;
  Bounds b = pieces.front().bounds;
  for (const Piece& p : pieces) b = b.merged(p.bounds);
  return b;
}

House House::of(const runtime::SceneData& data) {
  House house;
  for (const auto& root : data.roots) {
    each_below(*root, [&](const platform::GameObject& o) {
      if (!runtime::is_fixed_structure(o)) return;
      Wall wall{&o, {}, {}};
      each_collider(o, [&](const platform::Collider& c) {
        if (c.isTrigger) return;
        const Piece piece{&o, &c, collider_bounds(c)};
        if (piece.bounds.is_slab()) {
          house.floors.push_back(piece);
        } else {
          // The first box is taken as it is: merging it with the zeroed default would stretch the
          // wall to the world origin.
          wall.all = wall.boxes.empty() ? piece.bounds : wall.all.merged(piece.bounds);
          wall.boxes.push_back(piece.bounds);
        }
      });
      // Judged after all boxes are merged, so a wall built of low blocks stacked on one object
      // still counts.
      if (!wall.boxes.empty() && wall.all.stands()) house.walls.push_back(std::move(wall));
    });
  }
  return house;
}

const Piece* House::floor_under(Vec3 p) const {
  const Piece* found = nullptr;
  for (const Piece& f : floors) {
    // The slack keeps a floor whose top is at 0 for a point at -0.005, but not for one at -0.02.
    if (!f.bounds.covers(p) || f.bounds.max.y > p.y + kSlack) continue;
    if (found == nullptr || f.bounds.max.y > found->bounds.max.y) found = &f;
  }
  // Points into `floors`, so it is valid only while this House lives and that list is unchanged.
  return found;
}

std::optional<float> House::walls_top() const {
  std::optional<float> top;
  // The first wall seeds the maximum with its own top, so walls wholly below height 0 give their
  // true top.
  for (const Wall& w : walls) top = std::max(top.value_or(w.all.max.y), w.all.max.y);
  return top;
}

}  // namespace app
