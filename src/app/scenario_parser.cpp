#include "app/scenario_parser.h"

#include <ostream>

#include "app/scenario.h"
#include "app/scenario_values.h"
#include "runtime/file_reader.h"
#include "runtime/scene_loader.h"
#include "runtime/strict_json.h"

namespace app::scenario_detail {

namespace {

using R = ScenarioReader;

void read_preferences(const json& prefs, Scenario& s) {
  if (!prefs.is_object()) R::fail("/preferences", "expected an object of preference values, found " + R::type(prefs));
  for (const auto& [key, value] : prefs.items()) {
    const std::string at = "/preferences/" + runtime::escape_pointer_token(key);
    if (value.is_number_integer()) {
      R::need_int(value, at);
    } else if (value.is_number_float()) {
      R::need_float(value, at);
    } else if (!value.is_string()) {
      R::fail(at, "a preference is an int, a float or a string, found " + R::type(value));
    }
    s.preferences.emplace_back(key, value);
  }
}

}  // namespace

Scenario parse_scenario(const json& doc) {
  if (!doc.is_object()) R::fail("", "a scenario is a JSON object");
  R::only_keys(doc, "", {"description", "scene", "preferences", "seed", "frame_time", "steps", "$schema"}, "scenario");
  Scenario s;
  if (doc.contains("description")) s.description = R::need_string(doc["description"], "/description");
  if (!doc.contains("scene")) R::fail("/scene", "a scenario needs the name of its first scene");
  s.scene = R::need_string(doc["scene"], "/scene");
  if (s.scene.empty()) R::fail("/scene", "the scene name is empty");
  if (doc.contains("preferences")) read_preferences(doc["preferences"], s);
  if (doc.contains("seed")) s.seed = R::need_count(doc["seed"], "/seed");
  if (doc.contains("frame_time")) {
    const double t = R::need_number(doc["frame_time"], "/frame_time");
    if (!(t >= min_frame_time && t <= max_frame_time))
      R::fail("/frame_time", "the frame time must be from " + format_number(min_frame_time) + " to " +
                                 format_number(max_frame_time) + " second");
    s.frame_time = t;
  }
  if (!doc.contains("steps")) R::fail("/steps", "a scenario needs an array of steps");
  const json& steps = doc["steps"];
  if (!steps.is_array()) R::fail("/steps", "expected an array of steps, found " + R::type(steps));
  ScenarioReader reader;  // marks carry from step to step
  for (std::size_t i = 0; i < steps.size(); ++i)
    s.steps.push_back(reader.step(steps[i], "/steps/" + std::to_string(i)));
  return s;
}

std::optional<Scenario> read_scenario(std::string_view text, std::string_view label, std::ostream& err) {
  if (text.size() > max_scenario_bytes) {
    err << label << ": is larger than " << runtime::size_text(max_scenario_bytes)
        << "; a scenario file is far smaller\n";
    return std::nullopt;
  }
  json doc;
  if (const auto refusal = runtime::parse_strict_json(text, doc)) {
    err << runtime::located_message(label, refusal->line, refusal->pointer, refusal->detailed_problem()) << '\n';
    return std::nullopt;
  }
  try {
    return parse_scenario(doc);
  } catch (const BadScenario& e) {
    err << runtime::message_at(label, text, e.pointer, e.problem) << '\n';
  } catch (const json::exception& e) {
    // A check that let a value through to a conversion it cannot take.
    err << label << ": " << e.what() << '\n';
  }
  return std::nullopt;
}

}  // namespace app::scenario_detail
