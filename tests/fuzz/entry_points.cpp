/*
 * Wraps three text readers so that a caller gets the same Outcome from any of them: whether the
 * text was taken, and the reader's own error text. The scene and scenario readers register the
 * component classes first; the settings reader goes without.
 */
#include "fuzz/entry_points.h"

#include <sstream>

#include "app/game_components.h"
#include "app/scenario_parser.h"
#include "runtime/scene_loader.h"
#include "runtime/settings_file.h"

namespace fuzz {

void prepare() {
  // The initialiser of a function-local static runs once, so repeated calls register nothing
  // twice.
  static const bool registered = [] {
    app::register_all_components();
    return true;
  }();
  (void)registered;
}

Outcome scene_loader(std::string_view text) {
  prepare();
  const runtime::SceneLoadResult result = runtime::parse_scene(text, "content/scenes/Fuzz.json");
  return {result.ok(), result.error_text()};
}

Outcome scenario_reader(std::string_view text) {
  prepare();
  std::ostringstream err;
  const bool accepted = app::scenario_detail::read_scenario(text, "fuzz.json", err).has_value();
  return {accepted, err.str()};
}

Outcome settings_reader(std::string_view text) {
  runtime::SettingsFile settings;
  std::string error;
  const bool accepted = settings.parse(text, "content/settings.json", &error);
  return {accepted, error};
}

}  // namespace fuzz
