#pragma once
// Scripted scenarios: a JSON file names a first scene, preferences to seed,
// and a list of steps (advance frames, press widgets, call operations, check
// the world). See docs/scenarios.md for the format.
//
// Each scenario runs in a fresh runtime::World. The file is read and checked
// completely before anything runs, so a typo in step 40 is reported at once
// as a bad file instead of after a long run.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/settings_file.h"

namespace platform {
class Component;
class GameObject;
}  // namespace platform
namespace runtime {
class World;
}

namespace app {

/// The frame times the tool accepts, in unscaled seconds. Below the floor a
/// few seconds of game time take so many frames that a run (and the tour's
/// time-outs, which count unscaled time) never ends in practice.
inline constexpr double min_frame_time = 0.001;
inline constexpr double max_frame_time = 1.0;

/// Scenario files are hand-written and small; this bound keeps a stray or
/// hostile file (a device, a huge dump) from exhausting memory. Nesting is
/// bounded as in every JSON file the tool reads (runtime::max_json_depth).
inline constexpr std::size_t max_scenario_bytes = 4u << 20;

/// The longest a step may run or wait: one simulated day. A step past it
/// would keep the tool busy for ever, so it is refused when the file is
/// checked. Frames are counted at the default frame time (0.02 s).
inline constexpr double max_step_seconds = 86400.0;
inline constexpr std::uint64_t max_step_frames = 4'320'000;

/// What every scenario's world is built from.
struct ScenarioSettings {
  std::filesystem::path content_dir = "content";
  /// The preference store file; an in-memory store per scenario when unset.
  std::optional<std::string> preferences_path;
  /// Given on the command line: overrides the file's "seed" / "frame_time".
  std::optional<std::uint64_t> seed;
  std::optional<double> frame_time;
  runtime::SettingsFile settings;
  bool echo_log = false;  // copy the world's log to the error stream
  /// Called after every frame with the world and its game time (scaled
  /// seconds); it only looks, so a watched run plays as an unwatched one.
  using FrameObserver = std::function<void(const runtime::World&, double game_time)>;
  FrameObserver frame_observer;
  /// Called with the world just before the first scene (named) opens, the
  /// scenario's preferences written: where a recorder starts.
  std::function<void(runtime::World&, const std::string& scene)> before_first_scene;
  /// Refuses, as a bad file, a scenario with a step beyond a player's input
  /// (an operation called, an object switched, a slider set): a recording
  /// holds input alone, and its replay would not do that step.
  bool input_only = false;
};

struct ScenarioOutcome {
  enum class Status { passed, failed, bad_file };
  Status status = Status::passed;
  int passed = 0;  // expectations met
  int failed = 0;  // expectations missed, plus steps that could not be carried out
};

class ScenarioRunner {
 public:
  /// Failure lines, notes and summaries go to `out`; bad files and store reports to `err`.
  ScenarioRunner(ScenarioSettings settings, std::ostream& out, std::ostream& err);

  ScenarioOutcome run_file(const std::filesystem::path& file);
  /// Runs scenario text; `label` names it in every line printed.
  ScenarioOutcome run_text(std::string_view text, std::string_view label);

 private:
  ScenarioSettings settings_;
  std::ostream& out_;
  std::ostream& err_;
};

// Lookups shared with the tour ----------------------------------------------

/// The first live component whose registered class is `class_name`, on
/// `object` when given, else anywhere in the world (scene order).
platform::Component* first_component(const runtime::World& world, std::string_view class_name,
                                     const platform::GameObject* object = nullptr);

/// The object that field `field` of `component` refers to (entry `index` of
/// an array field). A component reference gives the object carrying it.
/// nullptr with `*why` set when the field is unknown, not a reference, none,
/// or the index is outside the array.
platform::GameObject* referenced_object(const runtime::World& world, const platform::Component& component,
                                        std::string_view field, std::optional<std::size_t> index, std::string* why);

/// Runs every file in order. Returns 0 when all passed, 2 when any file was
/// bad, else 1 when any expectation failed.
int run_scenarios(const std::vector<std::filesystem::path>& files, const ScenarioSettings& settings, std::ostream& out,
                  std::ostream& err);

}  // namespace app
