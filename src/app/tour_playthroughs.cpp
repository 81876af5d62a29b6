/*
 * Picks from a folder the scenarios that win a level by inputs alone, and wraps one of them in a
 * step the tour can run. find_playthroughs() parses each JSON file, filters it by scene, level,
 * win check and kinds of step, and keeps one per level. play_by_input() then feeds the kept
 * scenario's steps one at a time to a session on the tour's own world, so the timeline can be
 * printed between them.
 */
#include "app/tour_playthroughs.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/scenario_kinds.h"
#include "app/scenario_model.h"
#include "app/scenario_parser.h"
#include "app/scenario_steps.h"

namespace app {

namespace {

using scenario_detail::Expectation;
using scenario_detail::Scenario;
using scenario_detail::Step;

// Steps that reach past the inputs into the game; a playthrough holding one
// is not played by input, whatever else it does.
std::string_view not_input(const Step& step) { return step.kind->beyond_input; }

// Waits for or checks the win panel shown: a playthrough that wins (losses check the game-over panel).
bool wins(const Step& step) {
  if (!step.is("until") && !step.is("expect")) return false;
  const Expectation& e = step.expectation;
  return e.is("active") && e.object && e.object->component == "UIManager" && e.object->field == "winPanel" &&
         e.expected == true;
}

// Without an integer "CurrentLevel" the scenario cannot be tied to a level, and the caller passes
// over it without a note.
std::optional<int> level_of(const Scenario& s) {
  for (const auto& [key, value] : s.preferences) {
    if (key == "CurrentLevel" && value.is_number_integer()) return value.get<int>();
  }
  return std::nullopt;
}

}  // namespace

Playthroughs find_playthroughs(const std::filesystem::path& dir) {
  Playthroughs found;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return found;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.is_regular_file(ec) && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes "the first by name" the same file on every
  // machine, since later ones for a level are skipped.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::ostringstream problems;
    std::optional<Scenario> scenario = scenario_detail::read_scenario(text.str(), name, problems);
    if (!scenario) {
      std::string problem = problems.str();
      while (!problem.empty() && problem.back() == '\n') problem.pop_back();
      found.notes.push_back("not used: " + problem);
      continue;
    }
    const std::optional<int> level = level_of(*scenario);
    if (scenario->scene != "GamePlay" || !level) continue;                             // not a level's playthrough
    if (std::none_of(scenario->steps.begin(), scenario->steps.end(), wins)) continue;  // a loss
    const auto bad = std::find_if(scenario->steps.begin(), scenario->steps.end(),
                                  [](const Step& s) { return !not_input(s).empty(); });
    if (bad != scenario->steps.end()) {
      found.notes.push_back("not used: " + name + " step " + std::to_string(bad - scenario->steps.begin()) + " " +
                            std::string(not_input(*bad)) + ", which is not an input");
      continue;
    }
    if (found.by_level.count(*level) != 0) continue;
    // The parsed scenario is held by a shared pointer to const, so copies of the playthrough, such
    // as the one inside a step's function, share it.
    found.by_level[*level] = {*level, name, std::make_shared<const Scenario>(std::move(*scenario))};
  }
  return found;
}

namespace tour {

TourStep play_by_input(LevelPlaythrough playthrough) {
  const std::string label = "level " + std::to_string(playthrough.level) + " by " + playthrough.name;
  // One poll plays the whole level: the session runs its frames inside this call, which ends in
  // done or failed and never returns waiting.
  return {label, [p = std::move(playthrough)](Tour& t) {
            t.level_played_as("by input (" + p.name + ")");
            t.say("level " + std::to_string(p.level) + ": playing " + p.name + " by input");
            std::ostringstream failures;
            scenario_detail::Session session(t.world(), p.name, failures);
            Scenario one;
            one.scene = p.scenario->scene;
            for (std::size_t i = 0; i < p.scenario->steps.size(); ++i) {
              const Step& step = p.scenario->steps[i];
              // Skipped steps still advance i, so a failure is reported with the step's number in
              // the file.
              if (step.is("expect")) continue;
              one.steps.assign(1, step);
              session.run(one);
              t.catch_up();
              if (session.failed() > 0) {
                // The session numbers the step it was given; the file's number is i.
                std::string why = failures.str();
                // Each run holds a single step, which the session calls step 0. For a.json at i =
                // 7, "a.json: step 0 (reason)" loses its head and is reported as "a.json step 7
                // (reason)". A message with another head is kept whole.
                const std::string head = p.name + ": step 0 (";
                if (why.rfind(head, 0) == 0) why = why.substr(head.size());
                while (!why.empty() && why.back() == '\n') why.pop_back();
                return t.missing(p.name + " step " + std::to_string(i) + " (" + why);
              }
            }
            return TourStep::Progress::done;
          }};
}

}  // namespace tour

}  // namespace app
