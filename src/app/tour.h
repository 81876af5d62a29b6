#pragma once
// The headless tour: plays the game from the splash scene on without a
// player, printing a timeline of what happens, one event per line:
//
//   [  12.34s] GamePlay        1   UIManager.objectives shown
//
// scaled game time, current scene, level (the one being played: the stored
// "CurrentLevel" as it was when GamePlay opened, else '-'), event; a first
// line names the game and these columns. Events come from watching the world after every frame
// (scene changes, watched panels shown or hidden, new ad requests, opened
// addresses and log lines) and from the tour's own actions ("tour: ...").
//
// The tour follows a script of steps. Each step is polled before every frame
// until it is done; a step that is not done within its limit, that finds
// something it needs missing, or during which a scene load is refused ends
// the tour with exit code 1.
//
// After the summary comes a table, one row per level opened: how it was
// played, its result (the win or game-over panel shown), and the game time,
// frames and ad requests from its opening to the next scene.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/arg.h"

namespace runtime {
class World;
}

namespace app {

class Tour;

struct TourStep {
  enum class Progress { waiting, done, failed };
  std::string label;  // what the step does or waits for, named when it times out
  std::function<Progress(Tour&)> poll;
  /// Unscaled seconds of frames before the step gives up, so that a frozen
  /// game (time scale 0) still ends the tour.
  double limit_seconds = 30.0;
};

/// An object named through a live component: field `field` of the first live
/// `component`, then children by index. With no component, `field` is a path
/// from the scene root (for buttons no component refers to).
struct TourObject {
  std::string component;
  std::string field;
  std::vector<std::size_t> children;
  std::string describe() const;
};

/// A watched object: an event whenever it becomes active or inactive in the hierarchy.
struct TourWatch {
  TourObject object;
  std::string on_word = "shown";
  std::string off_word = "hidden";
};

/// A watched slider: an event whenever its value changes (a progress bar).
struct TourSliderWatch {
  TourObject object;
  std::string label;
};

struct TourPlan {
  std::string title;  // what the first line calls the run
  std::string first_scene = "Splash";
  std::vector<TourWatch> watches;
  std::vector<TourSliderWatch> sliders;
  std::vector<TourStep> steps;
  /// Shown: the level being played is won, or lost.
  TourObject win_panel;
  TourObject lose_panel;
};

struct Playthroughs;

/// The game's tour: splash, menu (store pages, play), level selection with
/// its progress bar, levels 0 to 9 one after another through the win
/// panel's next-level button, then back to the main menu. A level with a
/// winning playthrough in `by_input` is played by its inputs; the others are
/// won by calling GameManager.gameWinPanel, and the timeline says so.
TourPlan default_tour(const Playthroughs& by_input);
/// The folder of the playthrough scenarios in the source tree.
std::string default_playthrough_dir();

class Tour {
 public:
  Tour(runtime::World& world, std::ostream& out);

  /// Opens the first scene and runs the steps. 0 when every step was done, else 1.
  int run(const TourPlan& plan);

  // For the steps ----------------------------------------------------------------
  runtime::World& world() { return world_; }
  /// Prints a "tour: ..." event.
  void say(std::string_view what);
  /// Prints what is missing and fails the step.
  TourStep::Progress missing(std::string_view what);
  /// The object `object` names, or nullptr with `*why` set.
  platform::GameObject* resolve(const TourObject& object, std::string* why) const;
  /// Unscaled seconds since the current step began.
  double seconds_in_step() const;
  /// Scene changes since the current step began.
  std::uint64_t scene_changes_in_step() const;
  /// Prints what happened since the last look, for steps that run frames themselves.
  void catch_up() { observe(); }
  /// How the level being played is played, for the closing table.
  void level_played_as(std::string how);

  struct LevelRecord {
    int level = 0;
    std::string how = "-";
    std::string result = "not finished";
    double began = 0.0;  // scaled game time
    std::uint64_t first_frame = 0;
    std::size_t first_ad = 0;
    double game_time = 0.0;
    std::uint64_t frames = 0;
    std::size_t ad_requests = 0;
    bool open = true;
  };
  const std::vector<LevelRecord>& levels() const { return records_; }

 private:
  void observe();
  void event(std::string_view text);
  std::string level_column() const;
  /// Prints the refusal and returns true when a scene load was refused.
  bool stopped_by_refusal();
  void close_level();
  void print_table();

  runtime::World& world_;
  std::ostream& out_;
  const TourPlan* plan_ = nullptr;
  std::vector<int> watch_states_;     // -1 unknown, 0 off, 1 on
  std::vector<float> slider_values_;  // NaN: not seen in this scene
  std::uint64_t seen_scene_changes_ = 0;
  std::uint64_t seen_log_lines_ = 0;  // lines written, as numbered by the log
  std::size_t seen_ads_ = 0;
  std::size_t seen_addresses_ = 0;
  std::vector<int> levels_opened_;  // the last is the level being played while in GamePlay
  std::vector<LevelRecord> records_;
  std::string refusal_;             // the loader's message for the first refused load
  double step_began_ = 0.0;
  std::uint64_t step_scene_changes_ = 0;
};

// Building blocks of tour scripts ---------------------------------------------------

namespace tour {

/// Done once the current scene is `scene`.
TourStep wait_for_scene(std::string scene);
/// Done once the scene has been replaced by `scene` since the step began (a reload counts).
TourStep wait_for_new_scene(std::string scene);
/// Done once `object` is active in the hierarchy.
TourStep wait_until_shown(TourObject object);
/// Lets the game run for `seconds` of unscaled time.
TourStep play_for(double seconds);
/// Says so, then calls GameManager.gameWinPanel: a level no input wins yet.
TourStep win_by_call(int level);
/// Prints "tour: <text>".
TourStep say(std::string text);
/// Calls `operation` on the first live `component`; fails when there is none.
TourStep call(std::string component, std::string operation, platform::Arg arg = {});
/// Calls `operation` on the first live `component` if there is one, else does `otherwise`.
TourStep call_or(std::string component, std::string operation, platform::Arg arg, TourStep otherwise);
/// Requests a scene change at the next frame, as the game's own loads do.
TourStep load_scene(std::string scene);
TourStep set_preference(std::string key, int value);
/// Several immediate steps as one (for the `otherwise` of call_or).
TourStep all_of(std::string label, std::vector<TourStep> steps);
/// Clicks the Button on `button` or below it; when there is no such Button,
/// calls `operation` of `component` instead.
TourStep press(TourObject button, std::string component, std::string operation);

}  // namespace tour

}  // namespace app
