/*
 * Records a run as a floor plan with paths and events, and writes it out as an SVG drawing.
 * run_trace() opens the output, hooks TraceRecorder::observe() into the scenario runner's frames,
 * and hands the finished recording to write_trace_svg(). observe() rebinds to the game's objects
 * whenever the scene has changed, samples the positions, then compares flags and counters with
 * those of the previous frame, so an event marks a change and not a condition. The recording
 * outlives scene loads, while the watched objects and remembered flags are reset by each bind().
 */
#include "app/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <system_error>
#include <utility>

#include "app/printable.h"
#include "app/safe_output.h"
#include "app/trace_svg.h"
#include "cat/CatMovement.h"
#include "enemy/EnemySightNew.h"
#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "objects/Door.h"
#include "objects/keys.h"
#include "platform/animator.h"
#include "platform/colliders.h"
#include "platform/rendering.h"
#include "platform/rigidbody.h"
#include "runtime/world.h"

namespace app {

using platform::GameObject;
using platform::Vec3;

namespace {

// Reserved up front so that a run of a few minutes appends without growing.
constexpr std::size_t kReservedPoints = 1u << 15;
constexpr std::size_t kReservedStrokes = 64;
constexpr std::size_t kReservedEvents = 512;
// A runaway run (an enemy flapping between states for an hour) stops adding
// here rather than filling memory; the drawing says nothing is lost below it.
constexpr std::size_t kMaxPoints = 1u << 21;
// This cap covers the whole recording, across scene loads, whereas kMaxPoints applies to each
// actor's path separately.
constexpr std::size_t kMaxEvents = 1u << 16;

// Below this vertical extent a box is a floor (seen from above it is the
// room), above it a wall.
constexpr float kFloorThickness = 2.5f;  // units: floors are 1 thick, walls 15 high

bool is_door(PlanShape::Kind kind) { return kind == PlanShape::Kind::door || kind == PlanShape::Kind::door_opened; }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The plan is seen from above: height (y) is dropped and world z becomes the second axis.
PlanPoint plan_point(Vec3 v) { return {v.x, v.z}; }

// A reference that no longer resolves counts as hidden, so callers can watch panels and actors
// without a null check of their own.
bool shown(const platform::Ref<GameObject>& ref) {
  const GameObject* o = ref.get();
  return o != nullptr && o->active_in_hierarchy();
}

// Whether an animator says its door is open: a door opens by a bool or a
// trigger of its controller (which one depends on the door), none of which is
// set while it is shut.
bool any_flag_set(const platform::Animator* animator) {
  if (animator == nullptr) return false;
  return std::any_of(animator->parameters.begin(), animator->parameters.end(), [](const auto& p) {
    using Kind = platform::AnimatorParameter::Kind;
    return (p.kind == Kind::boolean || p.kind == Kind::trigger) && p.flag;
  });
}

// Objects that carry behaviour besides their shape (and their looks) can be
// carried off or move (a key, a prop, a box with a lid): they are no part of the house.
bool carries_behaviour(const GameObject& object) {
  return std::any_of(object.components().begin(), object.components().end(), [](const auto& c) {
    return c->alive() && dynamic_cast<const platform::Collider*>(c.get()) == nullptr && !platform::only_draws(*c);
  });
}

// Projects a box, turned and placed by its object's transform, onto the plan. The kind passed in
// is final for doors; a wall is only a first guess and may come back as a floor.
PlanShape footprint(const GameObject& object, const platform::BoxCollider& box, PlanShape::Kind kind) {
  const platform::Quat rotation = object.transform().rotation();
  const Vec3 centre = object.transform().position() + platform::rotate(rotation, box.center);
  const Vec3 h = box.size * 0.5f;
  const Vec3 ax = platform::rotate(rotation, {h.x, 0, 0});
  const Vec3 ay = platform::rotate(rotation, {0, h.y, 0});
  const Vec3 az = platform::rotate(rotation, {0, 0, h.z});
  PlanShape shape;
  shape.kind = kind;
  if (kind == PlanShape::Kind::wall) {
    // The vertical extent of the turned box is twice the sum of its half axes' y parts. An
    // unrotated box of size 4 by 1 by 6 gives 2 * (0 + 0.5 + 0) = 1, below 2.5, so it is a floor;
    // one 15 high stays a wall.
    const float height = 2.0f * (std::abs(ax.y) + std::abs(ay.y) + std::abs(az.y));
    shape.kind = height < kFloorThickness ? PlanShape::Kind::floor : PlanShape::Kind::wall;
  }
  // The corners run round the outline, and in the same order for each box. gather_plan() relies on
  // that order when it compares a door's two positions corner by corner.
  shape.corners = {plan_point(centre + ax + az), plan_point(centre + ax - az), plan_point(centre - ax - az),
                   plan_point(centre - ax + az)};
  shape.name = object.path();
  return shape;
}

}  // namespace

const char* actor_name(Actor actor) {
  switch (actor) {
    case Actor::player:
      return "player";
    case Actor::enemy:
      return "enemy";
    case Actor::cat:
      return "cat";
  }
  return "?";
}

const char* enemy_state_name(int state) {
  switch (state) {
    case game::EnemySightNew::PATROL:
      return "patrol";
    case game::EnemySightNew::CHASE:
      return "chase";
    case game::EnemySightNew::ATTACK:
      return "attack";
    case game::EnemySightNew::INVESTIGATE:
      return "investigate";
    default:
      return "unknown state";
  }
}

// What event.value holds depends on the kind: a level, an enemy state, a running count, or an
// index into `names`. The index is checked, so a negative or too large one is labelled "?" instead
// of reading outside the list.
std::string event_label(const TraceEvent& event, const std::vector<std::string>& names) {
  auto name = [&]() -> std::string {
    const auto i = static_cast<std::size_t>(event.value);
    return event.value >= 0 && i < names.size() ? names[i] : "?";
  };
  switch (event.kind) {
    case TraceEvent::Kind::level_start:
      return "level " + std::to_string(event.value) + " starts";
    case TraceEvent::Kind::enemy_state:
      return std::string("enemy: ") + enemy_state_name(event.value);
    case TraceEvent::Kind::sighting:
      return std::string("enemy sees the player (") + enemy_state_name(event.value) + ")";
    case TraceEvent::Kind::pick:
      return "picked " + name();
    case TraceEvent::Kind::door_open:
      return "opened " + name();
    case TraceEvent::Kind::prop_dropped:
      return "prop " + std::to_string(event.value) + " in the bin";
    case TraceEvent::Kind::doll_defeated:
      return "doll " + std::to_string(event.value) + " defeated";
    case TraceEvent::Kind::enemy_defeated:
      return "enemy defeated";
    case TraceEvent::Kind::death:
      return "player dies";
    case TraceEvent::Kind::win:
      return "win";
    case TraceEvent::Kind::game_over:
      return "game over";
  }
  return "?";
}

const char* TraceRecording::result() const {
  // Searched from the end, so the latest outcome counts: game over, a new level start and then a
  // win gives "won".
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    if (it->kind == TraceEvent::Kind::win) return "won";
    if (it->kind == TraceEvent::Kind::game_over) return "lost";
  }
  return "no outcome";
}

// The recorder ---------------------------------------------------------------------

TraceRecorder::TraceRecorder() {
  for (ActorPath& path : recording_.paths) {
    path.points.reserve(kReservedPoints);
    path.strokes.reserve(kReservedStrokes);
  }
  recording_.events.reserve(kReservedEvents);
}

// Meant to be called once per frame. Frames and time are counted in every scene, but without a
// GameManager nothing else is recorded.
void TraceRecorder::observe(const runtime::World& world, double game_time) {
  now_ = game_time;
  recording_.game_time = game_time;
  ++recording_.frames;
  // bound_ forces the first bind, when scene_changes_ holds no count from this world yet. Later
  // binds follow the world's counter, so reloading the same scene also drops the old object
  // references.
  if (!bound_ || world.scene_changes() != scene_changes_) {
    scene_changes_ = world.scene_changes();
    bound_ = true;
    bind(world);
  }
  game::GameManager* manager = manager_.get();
  if (manager == nullptr) return;

  sample(Actor::player, manager->player.get());
  sample(Actor::enemy, manager->butcher.get());
  const game::CatMovement* cat = game::CatMovement::instance.get();
  sample(Actor::cat, cat != nullptr ? &cat->game_object() : nullptr);

  const bool player_on = shown(manager->player);
  // A level starts when the player object turns active. The plan is gathered again here because
  // the waypoints and spawn point depend on currentLevel, which may differ from its value when the
  // scene was bound.
  if (player_on && !player_on_) {
    recording_.level = manager->currentLevel;
    add_event(TraceEvent::Kind::level_start, player_point(), manager->currentLevel);
    gather_plan(world);
  }
  player_on_ = player_on;

  const game::EnemySightNew* sight = sight_.get();
  // -1 stands for no running enemy sight. Dropping to -1 writes no event, but it is remembered, so
  // an enemy that comes back in the same state is reported again.
  const int state = sight != nullptr && sight->runs() ? static_cast<int>(sight->state) : -1;
  if (state != enemy_state_ && state >= 0) {
    const PlanPoint eye = plan_point(sight->transform().position());
    auto pursues = [](int s) { return s == game::EnemySightNew::CHASE || s == game::EnemySightNew::ATTACK; };
    // Only entering pursuit is a sighting: patrol to chase is one, while chase to attack, or back,
    // is an ordinary state event. The sighting also stores the player's place as its second point.
    if (pursues(state) && !pursues(enemy_state_)) {
      add_event(TraceEvent::Kind::sighting, eye, state, player_point());
    } else {
      add_event(TraceEvent::Kind::enemy_state, eye, state);
    }
  }
  enemy_state_ = state;

  for (WatchedObject& pickup : pickups_) {
    const GameObject* o = pickup.object.get();
    if (o == nullptr) continue;
    // Picking switches the object itself off; the level being left switches
    // off its parent, which is no pick.
    if (pickup.on && !o->active_self()) {
      add_event(TraceEvent::Kind::pick, plan_point(o->transform().position()), static_cast<int>(pickup.name));
    }
    // Refreshed every frame from the whole hierarchy, so a pickup counts as picked only if it was
    // visible in the frame before, and one switched on again can be picked again.
    pickup.on = o->active_in_hierarchy();
  }
  for (WatchedDoor& door : doors_) {
    const GameObject* o = door.object.get();
    // A door is reported at most once per bind. The `opened` mark keeps that true even if its
    // trigger is cleared and set again.
    if (door.opened || o == nullptr || !o->active_in_hierarchy()) continue;
    if (any_flag_set(door.animator.get())) {
      door.opened = true;
      add_event(TraceEvent::Kind::door_open, plan_point(o->transform().position()), static_cast<int>(door.name));
    }
  }

  // The level's own tallies: props in the bin, dolls hidden, the enemy's defeat.
  if (manager->propCount > props_) add_event(TraceEvent::Kind::prop_dropped, player_point(), manager->propCount);
  // Updated even when the count falls, so a reset tally starts from its new value. A jump from 1
  // to 3 within one frame gives a single event with value 3.
  props_ = manager->propCount;
  if (manager->enemyCount > dolls_) {
    PlanPoint at = player_point();
    const GameObject* dolls = manager->AIDolls.get();
    // The n-th defeat is placed at child n - 1: a count of 3 uses child 2. If there is no such
    // child, the event stays at the player's position.
    const auto hidden = static_cast<std::size_t>(manager->enemyCount - 1);
    if (dolls != nullptr && hidden < dolls->child_count()) {
      at = plan_point(dolls->child(static_cast<std::ptrdiff_t>(hidden)).transform().position());
    }
    add_event(TraceEvent::Kind::doll_defeated, at, manager->enemyCount);
  }
  dolls_ = manager->enemyCount;
  if (manager->enemyDie && !enemy_defeated_) {
    const GameObject* butcher = manager->butcher.get();
    add_event(TraceEvent::Kind::enemy_defeated,
              butcher != nullptr ? plan_point(butcher->transform().position()) : player_point());
  }
  enemy_defeated_ = manager->enemyDie;

  const bool ragdoll_on = shown(manager->playerRagdoll);
  if (ragdoll_on && !ragdoll_on_) add_event(TraceEvent::Kind::death, player_point());
  ragdoll_on_ = ragdoll_on;
  const game::UIManager* ui = game::UIManager::instance.get();
  const bool win_on = ui != nullptr && shown(ui->winPanel);
  const bool lose_on = ui != nullptr && shown(ui->GameOverPanel);
  // Only the panel's change to shown counts, so a panel left open for many frames gives one win.
  if (win_on && !win_on_) {
    add_event(TraceEvent::Kind::win, player_point());
    gather_plan(world, true);  // doors that appeared during the level, and the opened ones
  }
  if (lose_on && !lose_on_) {
    add_event(TraceEvent::Kind::game_over, player_point());
    gather_plan(world, true);
  }
  win_on_ = win_on;
  lose_on_ = lose_on;
}

// Forgets everything tied to the previous scene and looks up the new scene's objects. Paths,
// events, names and plan are left alone, since they belong to the whole run.
void TraceRecorder::bind(const runtime::World& world) {
  manager_ = game::GameManager::instance;
  sight_ = nullptr;
  enemy_state_ = -1;
  // Cleared to false so that a player already active in the first frame still yields a level start
  // in the same observe() call.
  player_on_ = ragdoll_on_ = win_on_ = lose_on_ = false;
  enemy_defeated_ = false;
  props_ = dolls_ = 0;
  // Ends each actor's stroke, so no line is drawn from the last place in the old scene to the
  // first in the new one.
  drawing_.fill(false);
  pickups_.clear();
  doors_.clear();
  game::GameManager* manager = manager_.get();
  if (manager == nullptr) return;
  if (GameObject* butcher = manager->butcher.get()) sight_ = butcher->get_component<game::EnemySightNew>();
  // The tallies start from the manager's present values, so what was already counted at load is
  // not reported as happening now.
  enemy_defeated_ = manager->enemyDie;
  props_ = manager->propCount;
  dolls_ = manager->enemyCount;
  world.for_each_object([this](GameObject& o) {
    // Tested before keys, so an object with both components is watched as a door only.
    if (o.get_component<game::Door>() != nullptr) {
      auto* animator = o.get_component<platform::Animator>();
      if (animator == nullptr) animator = o.get_component_in_children<platform::Animator>(true);
      // A door whose flag is set already starts as opened and gives no event later.
      doors_.push_back({&o, animator, name_of(o), any_flag_set(animator)});
    } else if (o.get_component<game::keys>() != nullptr) {
      pickups_.push_back({&o, name_of(o), o.active_in_hierarchy()});
    }
  });
  gather_plan(world);
}

// Adds to the plan what is visible now. With `resting` false a door already drawn is left alone;
// with it true the door may get a second shape of kind door_opened.
void TraceRecorder::gather_plan(const runtime::World& world, bool resting) {
  const game::GameManager* manager = manager_.get();
  if (manager == nullptr) return;
  FloorPlan& plan = recording_.plan;
  // The house is the same in every load of the level scene: its walls are
  // taken once. Doors are added as they appear (a level may show one late),
  // and once the level is over a door that swung is drawn again where it
  // came to rest.
  const bool want_house =
      std::none_of(plan.shapes.begin(), plan.shapes.end(), [](const PlanShape& s) { return !is_door(s.kind); });
  // Looks a shape up by object path and kind. The pointer it returns is valid only until the next
  // push to plan.shapes.
  auto drawn = [&](const std::string& path, PlanShape::Kind kind) -> const PlanShape* {
    const auto it = std::find_if(plan.shapes.begin(), plan.shapes.end(),
                                 [&](const PlanShape& s) { return s.kind == kind && s.name == path; });
    return it == plan.shapes.end() ? nullptr : &*it;
  };
  world.for_each_object([&](GameObject& o) {
    if (!o.active_in_hierarchy()) return;
    const bool door = o.get_component_in_parent<game::Door>() != nullptr;
    // Doors pass at any time. Anything else must be wanted as part of the house, carry no
    // behaviour and hang under no Rigidbody, since a body could move it after the walls were
    // taken.
    if (!door && (!want_house || carries_behaviour(o) || o.get_component_in_parent<platform::Rigidbody>() != nullptr)) {
      return;
    }
    PlanShape::Kind kind = door ? PlanShape::Kind::door : PlanShape::Kind::wall;
    std::optional<PlanShape> closed;
    if (door) {
      const std::string path = o.path();
      if (const PlanShape* shut = drawn(path, PlanShape::Kind::door)) {
        if (!resting || drawn(path, PlanShape::Kind::door_opened) != nullptr) return;
        // Copied, because the push_back below may reallocate plan.shapes and leave `shut` dangling
        // while further boxes of this object are still compared.
        closed = *shut;
        kind = PlanShape::Kind::door_opened;
      }
    }
    for (const auto& c : o.components()) {
      const auto* box = dynamic_cast<const platform::BoxCollider*>(c.get());
      // Trigger boxes detect contact but block nothing, so they are neither wall nor door leaf.
      if (box == nullptr || !box->alive() || box->isTrigger) continue;
      PlanShape shape = footprint(o, *box, kind);
      if (!std::all_of(shape.corners.begin(), shape.corners.end(),
                       [](PlanPoint p) { return std::isfinite(p.x) && std::isfinite(p.z); })) {
        continue;
      }
      if (closed) {
        // Only a door that moved has a second place.
        bool moved = false;
        for (std::size_t i = 0; i < shape.corners.size(); ++i) {
          const PlanPoint a = shape.corners[i];
          const PlanPoint b = closed->corners[i];
          // One corner farther off than min_step is enough. A leaf that turns on its hinge barely
          // moves the corners beside it, so all four are tested.
          moved = moved || std::hypot(a.x - b.x, a.z - b.z) > min_step;
        }
        if (!moved) continue;
      }
      plan.shapes.push_back(std::move(shape));
    }
  });

  // The level's patrol and start, found as the game finds them: the enemy's
  // spawn entry of the level (its children are the waypoints) and the
  // manager's spawn point of the level.
  const int level = manager->currentLevel;
  // With no valid level the waypoints and spawn found earlier are kept.
  if (level < 0) return;
  const auto index = static_cast<std::size_t>(level);
  // Replaced on each pass, unlike the shapes: after several levels the plan shows the patrol and
  // start of the latest one.
  plan.waypoints.clear();
  if (const game::EnemySightNew* sight = sight_.get(); sight != nullptr && index < sight->butcherSpawnPoints.size()) {
    if (const GameObject* entry = sight->butcherSpawnPoints[index].get()) {
      for (std::size_t i = 0; i < entry->child_count(); ++i) {
        const Vec3 p = entry->child(static_cast<std::ptrdiff_t>(i)).transform().position();
        if (finite(p)) plan.waypoints.push_back(plan_point(p));
      }
    }
  }
  plan.player_spawn.reset();
  if (const GameObject* spawns = manager->playerspawnpoint.get(); spawns != nullptr && index < spawns->child_count()) {
    const Vec3 p = spawns->child(static_cast<std::ptrdiff_t>(index)).transform().position();
    if (finite(p)) plan.player_spawn = plan_point(p);
  }
}

// Adds the actor's position to its path, or ends the current stroke. While drawing_[a] is true the
// path has at least one point and its last stroke is still open, which is why points.back() may be
// read below.
void TraceRecorder::sample(Actor actor, const GameObject* object) {
  const auto a = static_cast<std::size_t>(actor);
  ActorPath& path = recording_.paths[a];
  // Hiding ends the stroke, so an actor that reappears elsewhere is not joined to its old place by
  // a line.
  if (object == nullptr || !object->active_in_hierarchy()) {
    drawing_[a] = false;
    return;
  }
  const Vec3 p = object->transform().position();
  if (!finite(p) || path.points.size() >= kMaxPoints) {
    drawing_[a] = false;
    return;
  }
  const PlanPoint here = plan_point(p);
  if (drawing_[a]) {
    const PlanPoint last = path.points.back();
    const float moved = std::hypot(here.x - last.x, here.z - last.z);
    // The distance is taken from the last point kept, not from the last frame, so slow movement
    // adds up and is recorded once it reaches min_step.
    if (moved < min_step) return;
    // Too far for a walk between two samples means the actor was placed there. The point is kept
    // but opens a new stroke.
    if (moved > max_walk) drawing_[a] = false;
  }
  if (!drawing_[a]) {
    // A stroke is the index of its first point: five points followed by a jump give strokes {0,
    // 5}.
    path.strokes.push_back(path.points.size());
    drawing_[a] = true;
  }
  path.points.push_back(here);
}

// Stamps the event with the time of the current observe() call. Once the cap is reached new events
// are dropped, so result() judges by those kept.
void TraceRecorder::add_event(TraceEvent::Kind kind, PlanPoint at, int value, PlanPoint to) {
  if (recording_.events.size() >= kMaxEvents) return;
  recording_.events.push_back({kind, now_, at, to, value});
}

// Adds an entry even if the name is there already. The list only grows, so the numbers held by
// earlier events stay valid after a scene change.
std::uint32_t TraceRecorder::name_of(const GameObject& object) {
  recording_.names.push_back(object.name());
  return static_cast<std::uint32_t>(recording_.names.size() - 1);
}

// Uses the player's transform even while the object is inactive, as it may be when the ragdoll
// replaces it. Failing that it gives the last recorded point, and the plan's origin when there is
// none.
PlanPoint TraceRecorder::player_point() const {
  if (const game::GameManager* manager = manager_.get()) {
    if (const GameObject* player = manager->player.get()) {
      const Vec3 p = player->transform().position();
      if (finite(p)) return plan_point(p);
    }
  }
  const ActorPath& path = recording_.path(Actor::player);
  return path.points.empty() ? PlanPoint{} : path.points.back();
}

// The command -------------------------------------------------------------------------

namespace {

// What the drawing may not replace: the scenario, and what every run reads.
OutputGuard trace_guard(const std::filesystem::path& scenario, const ScenarioSettings& settings) {
  OutputGuard guard = run_inputs_guard(settings.content_dir, settings.preferences_path.value_or(":memory:"));
  // The scenario is put in front of the inputs that run_inputs_guard() lists.
  guard.input_files.insert(guard.input_files.begin(), {scenario, "the scenario file"});
  return guard;
}

}  // namespace

// Returns 0 when the scenario passed, 1 when it ran without passing, and 2 when the scenario file
// is bad or the drawing could not be written. A run that did not pass is still drawn.
int run_trace(const std::filesystem::path& scenario, const std::filesystem::path& output, ScenarioSettings settings,
              std::ostream& out, std::ostream& err) {
  // Checked and opened before the run, so that a slip on the command line costs no run.
  SafeOutput file(output, trace_guard(scenario, settings));
  if (!file.problem().empty()) {
    err << "haunted: trace: -o " << in_quotes(output.string()) << ": " << file.problem() << '\n';
    return 2;
  }
  // The drawing goes to a staging file first; the output is touched only by commit(), once
  // everything has been written.
  std::ofstream svg(file.staging(), std::ios::binary | std::ios::trunc);
  if (!svg) {
    err << "haunted: trace: -o " << in_quotes(output.string()) << ": cannot write "
        << in_quotes(file.staging().string()) << '\n';
    return 2;
  }

  TraceRecorder recorder;
  // The observer holds a reference to `recorder`, which is declared before the runner and so
  // outlives it. It has to be set before `settings` is moved into the runner.
  settings.frame_observer = [&recorder](const runtime::World& world, double game_time) {
    recorder.observe(world, game_time);
  };
  ScenarioRunner runner(std::move(settings), out, err);
  const ScenarioOutcome outcome = runner.run_file(scenario);
  if (outcome.status == ScenarioOutcome::Status::bad_file) return 2;  // the runner has said why

  const TraceRecording& recording = recorder.recording();
  const bool passed = outcome.status == ScenarioOutcome::Status::passed;
  write_trace_svg(recording, {scenario.stem().string(), passed}, svg);
  // Closing flushes the buffer, so the check that follows also catches an error in the last bytes,
  // such as a full disk, before the output is replaced.
  svg.close();
  if (!svg) {
    err << "haunted: trace: -o " << in_quotes(output.string()) << ": writing " << in_quotes(file.staging().string())
        << " failed; the output is left as it was\n";
    return 2;
  }
  if (const std::string problem = file.commit(); !problem.empty()) {
    err << "haunted: trace: -o " << in_quotes(output.string()) << ": " << problem << '\n';
    return 2;
  }
  std::error_code ec;
  // This overload reports through `ec` and does not throw, so a failed size query cannot turn a
  // written drawing into an error.
  const std::uintmax_t bytes = std::filesystem::file_size(output, ec);
  out << "trace: " << printable(output.string()) << " (" << bytes << " bytes): level " << recording.level << ", "
      << recording.result() << ", " << recording.frames << " frames\n";
  return passed ? 0 : 1;
}

}  // namespace app
