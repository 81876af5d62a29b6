// The runner: reads a scenario file, builds its world and runs its steps.

#include "app/scenario.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <utility>

#include "app/printable.h"
#include "app/scenario_kinds.h"
#include "app/scenario_model.h"
#include "app/scenario_parser.h"
#include "app/scenario_steps.h"
#include "runtime/file_reader.h"
#include "runtime/scene_loader.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace app {

namespace {

// Hands each finished frame to the settings' observer; the world only reads it.
class ObserverProbe final : public runtime::FrameProbe {
 public:
  // Keeps references only, so the world and the observer must both outlive the probe.
  ObserverProbe(runtime::World& world, const ScenarioSettings::FrameObserver& observer)
      : world_(world), observer_(observer) {}
  void frame_began() override {}
  void frame_ended() override { observer_(world_, world_.clock().time()); }

 private:
  runtime::World& world_;
  const ScenarioSettings::FrameObserver& observer_;
};

// A step a recording can hold: the player's input, waiting and checking.
// A slider drag sets the slider itself and the ads step sets what the ad
// network answers, neither of which reaches the world as input.
bool recordable(const scenario_detail::Step& step) {
  // Two conditions are needed: the step's kind must name nothing beyond input, and the two steps
  // described above are excluded by name.
  return step.kind->beyond_input.empty() && !step.is("drag_slider") && !step.is("ads");
}

}  // namespace

using nlohmann::json;
using scenario_detail::Scenario;
using scenario_detail::Session;

// The settings are the runner's own, but the streams are held by reference and must outlive it.
ScenarioRunner::ScenarioRunner(ScenarioSettings settings, std::ostream& out, std::ostream& err)
    : settings_(std::move(settings)), out_(out), err_(err) {}

ScenarioOutcome ScenarioRunner::run_file(const std::filesystem::path& file) {
  const std::string label = file.string();
  // The size limit applies while reading, so an oversized file is turned down before any parsing.
  // The path serves as the label in every message.
  const runtime::FileRead read = runtime::read_regular_file(file, max_scenario_bytes);
  if (!read.ok()) {
    err_ << label << ": " << read.problem
         << (read.status == runtime::FileRead::Status::too_large ? "; a scenario file is far smaller" : "") << '\n';
    return {ScenarioOutcome::Status::bad_file, 0, 0};
  }
  return run_text(read.text, label);
}

ScenarioOutcome ScenarioRunner::run_text(std::string_view text, std::string_view label_view) {
  const std::string label(label_view);
  ScenarioOutcome outcome;
  // The reader gets the error stream for its own messages, so only the status is set here. No
  // world has been built yet at this point.
  std::optional<Scenario> read = scenario_detail::read_scenario(text, label, err_);
  if (!read) {
    outcome.status = ScenarioOutcome::Status::bad_file;
    return outcome;
  }
  const Scenario& scenario = *read;
  if (settings_.input_only) {
    // Stops at the first step that cannot be recorded, before the world or the store is touched.
    // Steps count from 0, so the third is reported as /steps/2.
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
      const scenario_detail::Step& step = scenario.steps[i];
      if (recordable(step)) continue;
      err_ << label << ": /steps/" << i << ": " << in_quotes(step.describe())
           << " does more than a player's input, which is all a recording holds\n";
      outcome.status = ScenarioOutcome::Status::bad_file;
      return outcome;
    }
  }

  runtime::WorldConfig config;
  config.content_dir = settings_.content_dir;
  if (settings_.preferences_path) {
    // A report from opening the store is printed but does not stop the run.
    std::string report;
    config.preferences = runtime::SqlitePreferenceStore::open(*settings_.preferences_path, &report);
    if (!report.empty()) err_ << report << '\n';
  }
  // The command line wins over the file, and the file over the default: with 7 given and 3 in the
  // file the seed is 7, with neither it is 1. The frame time follows the same order and ends at
  // 0.02.
  config.seed = settings_.seed.value_or(scenario.seed.value_or(1));
  config.frame_time = settings_.frame_time.value_or(scenario.frame_time.value_or(0.02));
  config.settings = settings_.settings;
  config.echo_log = settings_.echo_log;
  runtime::World world(std::move(config));
  std::optional<ObserverProbe> observed;
  if (settings_.frame_observer) {
    // Built in place inside the optional, so the address handed to the world stays valid for the
    // run.
    observed.emplace(world, settings_.frame_observer);
    world.set_frame_probe(&*observed);
  }

  for (const auto& [key, value] : scenario.preferences) {
    // Integers are tested first because is_number() is true for them too: 3 is stored as an int,
    // 3.0 as a float. Whatever is not a number is read as a string, and get would throw on any
    // other type.
    if (value.is_number_integer()) {
      world.preferences().set_int(key, value.get<int>());
    } else if (value.is_number()) {
      world.preferences().set_float(key, value.get<float>());
    } else {
      world.preferences().set_string(key, value.get<std::string>());
    }
  }

  Session session(world, label, out_);
  // Taken before the hook and the opening, so that a failure quotes the last log line only if
  // something was written since. Otherwise an older, unrelated line would be given as the reason.
  const std::uint64_t log_before = world.log().written();
  // Runs after the preferences are written, so a recorder started here copies them along with the
  // rest of the store.
  if (settings_.before_first_scene) settings_.before_first_scene(world, scenario.scene);
  if (world.open_scene(scenario.scene)) {
    session.run(scenario);
  } else {
    std::string why = "the scene file was refused";
    if (world.log().written() > log_before) why = world.log().lines().back().text;
    session.fail_setup("cannot open scene '" + scenario.scene + "': " + why);
  }
  outcome.passed = session.passed();
  outcome.failed = session.failed();
  // One failure is enough to fail the scenario; one with no expectations and no failures passes.
  outcome.status = outcome.failed > 0 ? ScenarioOutcome::Status::failed : ScenarioOutcome::Status::passed;
  out_ << label << ": " << outcome.passed << " passed, " << outcome.failed << " failed\n";
  return outcome;
}

int run_scenarios(const std::vector<std::filesystem::path>& files, const ScenarioSettings& settings, std::ostream& out,
                  std::ostream& err) {
  ScenarioRunner runner(settings, out, err);
  // A bad or failed file does not stop the ones after it. The two flags are kept apart because 2
  // outranks 1 whatever the order: failed, bad, passed gives 2.
  bool any_bad = false;
  bool any_failed = false;
  for (const auto& file : files) {
    const ScenarioOutcome outcome = runner.run_file(file);
    any_bad = any_bad || outcome.status == ScenarioOutcome::Status::bad_file;
    any_failed = any_failed || outcome.status == ScenarioOutcome::Status::failed;
  }
  if (any_bad) return 2;
  return any_failed ? 1 : 0;
}

}  // namespace app
