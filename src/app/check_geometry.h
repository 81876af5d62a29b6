#pragma once
// The shapes `haunted check`'s scale rules measure: the world-space box
// around each collider of a loaded (not running) scene, the bodies the
// player and the enemy stand in, and the house's floors and walls.

#include <optional>
#include <vector>

#include "platform/colliders.h"
#include "platform/game_object.h"
#include "runtime/scene_loader.h"

namespace app {

/// An axis-aligned box in world space.
struct Bounds {
  platform::Vec3 min{0, 0, 0};
  platform::Vec3 max{0, 0, 0};

  float height() const { return max.y - min.y; }
  /// The shorter of the two horizontal sides.
  float thickness() const;
  /// Lies flat: lower than it is wide either way (a floor, a ceiling).
  bool is_slab() const { return height() < thickness(); }
  /// Stands: at least `wall_slenderness` times as high as it is thick (a wall, a door leaf).
  bool stands() const;
  /// Whether the point lies over or under the box (x and z only).
  bool covers(platform::Vec3 p) const;
  bool overlaps_across(const Bounds& other) const;  // x and z only
  Bounds merged(const Bounds& other) const;
};

/// How much higher than thick a standing box is to count as a wall: lower
/// ones are furniture (a bookcase, a chest), which need not stand above the eye.
inline constexpr float wall_slenderness = 4.0f;

/// One collider with its box.
struct Piece {
  const platform::GameObject* object = nullptr;
  const platform::Collider* collider = nullptr;
  Bounds bounds;
};

/// The world-space box around the collider as the scene places it.
Bounds collider_bounds(const platform::Collider& collider);

/// The height up to which the collider is as wide as it gets: the top of a
/// box, the start of a capsule's upper cap, a sphere's middle. A level ray
/// below it meets the collider's full width.
float full_width_top(const platform::Collider& collider);

/// The solid colliders of the body rooted at `root`: those on it and below
/// it that the same rigid body owns (or, without one, that no body owns).
std::vector<Piece> body_pieces(const platform::GameObject& root);

/// The box around `pieces`; none for no pieces.
std::optional<Bounds> merged_bounds(const std::vector<Piece>& pieces);

/// An object's solid boxes together: a wall may be built of several.
struct Wall {
  const platform::GameObject* object = nullptr;
  std::vector<Bounds> boxes;
  Bounds all;
};

/// The house: the solid colliders that are fixed structure (as the
/// navigation bake takes them): its floors (each a slab) and its walls
/// (objects whose boxes together stand).
struct House {
  std::vector<Piece> floors;
  std::vector<Wall> walls;

  static House of(const runtime::SceneData& data);
  /// The highest floor under `p` whose top is not above it, if any.
  const Piece* floor_under(platform::Vec3 p) const;
  /// The top of the highest wall; none without walls.
  std::optional<float> walls_top() const;
};

}  // namespace app
