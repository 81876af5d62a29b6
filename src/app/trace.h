#pragma once
// `haunted trace SCENARIO -o FILE.svg`: runs one scenario and draws what
// happened on the floor plan of the house seen from above (docs/trace.md).
//
// The recorder watches the run from the scenario runner's frame observer. It
// only reads the world (no operation, no field written), so a traced run
// plays exactly as an untraced one; per frame it appends to vectors reserved
// up front, and it walks the scene tree only when the scene changes or the
// level starts or ends. The drawing itself is trace_svg's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/scenario.h"
#include "platform/ref.h"

namespace platform {
class Animator;
class GameObject;
}  // namespace platform
namespace game {
class EnemySightNew;
class GameManager;
}  // namespace game

namespace app {

/// A point of the floor plan: the world's x and z (height dropped).
struct PlanPoint {
  float x = 0.0f;
  float z = 0.0f;
};

/// The footprint of a box collider seen from above.
struct PlanShape {
  enum class Kind { floor, wall, door, door_opened };  // door_opened: where a door came to rest open
  Kind kind = Kind::wall;
  std::array<PlanPoint, 4> corners;  // in order around the box
  std::string name;                  // the object's path
};

struct FloorPlan {
  std::vector<PlanShape> shapes;
  std::vector<PlanPoint> waypoints;  // the enemy's, in patrol order
  std::optional<PlanPoint> player_spawn;
};

enum class Actor : std::size_t { player, enemy, cat };
inline constexpr std::size_t actor_count = 3;
const char* actor_name(Actor actor);

/// Where one actor went while it was active. A new stroke begins where it
/// was switched back on, the scene changed or it jumped (a spawn).
struct ActorPath {
  std::vector<PlanPoint> points;
  std::vector<std::size_t> strokes;  // index of each stroke's first point
};

struct TraceEvent {
  enum class Kind {
    level_start,
    enemy_state,
    sighting,
    pick,
    door_open,
    prop_dropped,
    doll_defeated,
    enemy_defeated,
    death,
    win,
    game_over
  };
  Kind kind = Kind::level_start;
  double time = 0.0;  // game seconds
  PlanPoint at;       // sighting: the enemy's eye
  PlanPoint to;       // sighting: where the player stood
  /// level_start: the level; enemy_state, sighting: the enemy's new state;
  /// pick, door_open: the object's entry in TraceRecording::names;
  /// prop_dropped, doll_defeated: how many so far.
  int value = 0;
};

/// The enemy's states as they are drawn ("patrol", "chase", ...).
const char* enemy_state_name(int state);
/// The text of an event's marker, e.g. "picked Levels/Level1/KitchenKey".
std::string event_label(const TraceEvent& event, const std::vector<std::string>& names);

struct TraceRecording {
  FloorPlan plan;
  std::array<ActorPath, actor_count> paths;
  std::vector<TraceEvent> events;
  std::vector<std::string> names;  // objects the events name
  int level = -1;                  // the level last played; -1 when none was
  double game_time = 0.0;          // at the last frame
  std::uint64_t frames = 0;

  const ActorPath& path(Actor actor) const { return paths[static_cast<std::size_t>(actor)]; }
  /// "won", "lost" or "no outcome": the last win or game-over event.
  const char* result() const;
};

class TraceRecorder {
 public:
  /// Below this a move is not drawn (a person standing still adds no points).
  static constexpr float min_step = 0.05f;
  /// A move longer than this in one frame is a placement (a spawn), not a walk.
  static constexpr float max_walk = 3.0f;

  TraceRecorder();
  /// Records the frame just played; the scenario runner's frame observer.
  void observe(const runtime::World& world, double game_time);
  const TraceRecording& recording() const { return recording_; }

 private:
  struct WatchedObject {
    platform::Ref<platform::GameObject> object;
    std::uint32_t name = 0;
    bool on = false;
  };
  struct WatchedDoor {
    platform::Ref<platform::GameObject> object;
    platform::Ref<platform::Animator> animator;
    std::uint32_t name = 0;
    bool opened = false;
  };

  void bind(const runtime::World& world);
  /// `resting`: the level has ended, so a door that moved rests where it was opened to.
  void gather_plan(const runtime::World& world, bool resting = false);
  void sample(Actor actor, const platform::GameObject* object);
  void add_event(TraceEvent::Kind kind, PlanPoint at, int value = 0, PlanPoint to = {});
  std::uint32_t name_of(const platform::GameObject& object);
  PlanPoint player_point() const;

  TraceRecording recording_;
  double now_ = 0.0;
  std::uint64_t scene_changes_ = 0;
  bool bound_ = false;
  std::array<bool, actor_count> drawing_{};  // the actor's current stroke is open

  platform::Ref<game::GameManager> manager_;
  platform::Ref<game::EnemySightNew> sight_;
  int enemy_state_ = -1;  // -1: the enemy does not run
  bool player_on_ = false;
  bool ragdoll_on_ = false;
  bool win_on_ = false;
  bool lose_on_ = false;
  bool enemy_defeated_ = false;
  int props_ = 0;
  int dolls_ = 0;
  std::vector<WatchedObject> pickups_;
  std::vector<WatchedDoor> doors_;
};

/// Runs `scenario` with `settings`, then writes the drawing to `output`
/// (see SafeOutput: a new or regular file that is none of the run's inputs,
/// replaced when the drawing is complete). 0 when the scenario passed, 1
/// when an expectation failed (the drawing is still written), 2 for a bad
/// scenario file or an output that may not or cannot be written.
int run_trace(const std::filesystem::path& scenario, const std::filesystem::path& output, ScenarioSettings settings,
              std::ostream& out, std::ostream& err);

}  // namespace app
