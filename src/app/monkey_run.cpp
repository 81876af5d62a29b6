/*
 * Plays the game frame by frame until the planned game time is over or something is found. In
 * play, each step lets the hands act, advances the world and checks it; now and then close_world
 * and open_world replace the world on the same store. The hands, the watches and the watchdog
 * outlive the worlds, so progress and memory are compared across restarts. found keeps the
 * finding, and the false that follows ends the loop; the database and the memory growth are judged
 * only afterwards, if nothing was found.
 */
#include "app/monkey_run.h"

#include <algorithm>
#include <memory>

#include "app/monkey_checks.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace app {

namespace {

constexpr std::uint64_t kPositionEvery = 5;  // frames between looks at every transform
constexpr std::uint64_t kMemoryEvery = 50;   // frames between samples of the resident size
constexpr double kHitchesPerSecond = 0.25;   // frames that take long, as a phone's now and then do

// Phones held in landscape: the layout is worked out for each.
constexpr platform::Vec2 kScreens[] = {{1280, 720}, {1920, 1080}, {2400, 1080}, {1334, 750}, {2048, 1536}};

// Keeps a reference to the plan, and logs_ one to its allowlist, so the plan must outlive it.
// world_ is declared after watchdog_ and so is destroyed before the probe it may still hold.
class Run {
 public:
  explicit Run(const MonkeyPlan& plan)
      : plan_(plan),
        hands_(plan.seed),
        logs_(plan.allowed),
        memory_(plan.memory_limit.value_or(0)),
        watchdog_(plan.frame_budget, plan.on_hang) {}

  MonkeyResult play();

 private:
  bool open_world();
  void close_world();
  bool step();
  std::string check();
  void found(std::string what);

  const MonkeyPlan& plan_;
  MonkeyHands hands_;
  LogWatch logs_;
  ProgressWatch progress_;
  MemoryWatch memory_;
  FrameWatchdog watchdog_;
  std::unique_ptr<runtime::World> world_;
  MonkeyResult result_;
};

bool Run::open_world() {
  std::string report;
  auto store = runtime::SqlitePreferenceStore::open(plan_.store.string(), &report);
  if (!report.empty()) {
    found("the preference store, reopened: " + report);
    return false;
  }
  // Only on the first opening, so restarts go on from what the game saved. An unlocked level is
  // not lowered: level 3 over a stored 7 leaves 7.
  if (result_.restarts == 0 && plan_.level) {
    store->set_int("CurrentLevel", *plan_.level);
    store->set_int(ProgressWatch::key, std::max(*plan_.level, store->get_int(ProgressWatch::key)));
  }
  runtime::WorldConfig config;
  config.content_dir = plan_.content_dir;
  config.settings = plan_.settings;
  config.seed = plan_.seed + result_.restarts;
  config.frame_time = plan_.frame_time;
  config.preferences = std::move(store);
  world_ = std::make_unique<runtime::World>(std::move(config));
  world_->pointers().set_screen_size(kScreens[hands_.dice().below(std::size(kScreens))]);
  world_->set_frame_probe(&watchdog_);
  // The new world's log starts from nothing, so the count of lines already read must too.
  logs_.world_replaced();
  if (!watchdog_.watch_opening(plan_.scene, [this] { return world_->open_scene(plan_.scene); })) {
    const auto& lines = world_->log().lines();
    found("the scene '" + plan_.scene + "' cannot be opened" + (lines.empty() ? "" : ": " + lines.back().text));
    return false;
  }
  if (std::string problem = check(); !problem.empty()) {
    found(std::move(problem));
    return false;
  }
  return true;
}

void Run::close_world() {
  if (!world_) return;
  // The hands outlive the world: without this, fingers still marked down would go on moving in the
  // next one, where they were not pressed.
  hands_.let_go(*world_);
  result_.scene_changes += world_->scene_changes();
  world_->set_frame_probe(nullptr);
  world_.reset();
}

void Run::found(std::string what) {
  result_.finding = std::move(what);
  // Needs the world still open; a finding made after close_world gets no place.
  if (world_ && !world_->current_scene().empty()) {
    result_.where = "frame " + std::to_string(result_.frames) + " of scene '" + world_->current_scene() + "'";
    if (world_->current_scene() == "GamePlay")
      result_.where += ", level " + std::to_string(world_->preferences().get_int("CurrentLevel"));
  }
}

std::string Run::check() {
  runtime::World& world = *world_;
  if (std::string line = logs_.after_frame(world.log()); !line.empty()) return line;
  const int unlocked = world.preferences().get_int(ProgressWatch::key);
  if (!result_.unlocked_first) result_.unlocked_first = unlocked;
  result_.unlocked_last = unlocked;
  if (std::string line = progress_.after_frame(unlocked); !line.empty()) return line;
  if (result_.frames % kPositionEvery == 0) {
    if (std::string line = non_finite_transform(world); !line.empty()) return line;
  }
  if (result_.frames % kMemoryEvery == 0) {
    // A tenth of the run but at least 5 s: 5 for a run of 30, 12 for one of 120.
    const double warm_up = std::max(5.0, plan_.seconds * 0.1);
    memory_.sample(resident_bytes(), result_.game_seconds >= warm_up);
  }
  return {};
}

// One frame: the hands, then the world, then the checks. False once something is found.
bool Run::step() {
  runtime::World& world = *world_;
  hands_.act(world);
  MonkeyDice& dice = hands_.dice();
  world.set_frame_time(dice.chance(kHitchesPerSecond * plan_.frame_time) ? dice.between(0.05, 0.25) : plan_.frame_time);
  // Noted before the step, since a frame that hangs can no longer say which it is.
  watchdog_.note("frame " + std::to_string(result_.frames) + " of scene '" + world.current_scene() + "'");
  world.step();
  ++result_.frames;
  result_.game_seconds += world.frame_time();
  result_.scenes.insert(world.current_scene());
  // Runs before check, so that a fault brought in here is seen in the same frame.
  if (plan_.after_frame) plan_.after_frame(world, result_.frames);
  if (std::string problem = check(); !problem.empty()) {
    found(std::move(problem));
    return false;
  }
  return true;
}

MonkeyResult Run::play() {
  const auto began = std::chrono::steady_clock::now();
  bool going = open_world();
  while (going && result_.game_seconds < plan_.seconds) {
    going = step();
    if (going && hands_.dice().chance(plan_.restarts_per_minute / 60.0 * world_->frame_time())) {
      close_world();
      // Raised before open_world, which reads it to vary the seed and to leave the level alone.
      ++result_.restarts;
      going = open_world();
    }
  }
  // The world was given the open store, so it goes before the file is checked.
  close_world();
  if (result_.finding.empty()) {
    if (std::string problem = integrity_problem(plan_.store); !problem.empty()) found(std::move(problem));
  }
  if (result_.finding.empty() && plan_.memory_limit) {
    if (std::string problem = memory_.at_end(); !problem.empty()) found(std::move(problem));
  }
  result_.tally = hands_.tally();
  result_.digest = hands_.digest();
  result_.memory_first = memory_.first();
  result_.memory_baseline = memory_.baseline();
  result_.memory_last = memory_.last();
  result_.memory_peak = memory_.peak();
  result_.longest_frame = watchdog_.longest();
  result_.longest_frame_was = watchdog_.longest_frame();
  result_.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return result_;
}

}  // namespace

MonkeyResult play_monkey(const MonkeyPlan& plan) { return Run(plan).play(); }

}  // namespace app
