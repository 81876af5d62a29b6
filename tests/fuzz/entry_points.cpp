/*
 * Gives six readers one calling form: text or bytes in, a verdict and a message out. The readers
 * report failure in different ways (a result object, a stream, an error string, a thrown
 * FieldError), and the functions here turn these into an Outcome. Scenes and scenarios name
 * component classes, so their functions call prepare() before reading. An accepted mesh or
 * recording is also put to use, since reading it is just the first half of the check.
 */
#include "fuzz/entry_points.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

#include "app/game_components.h"
#include "app/recording.h"
#include "app/scenario_parser.h"
#include "app/state_table.h"
#include "fuzz/navmesh_queries.h"
#include "platform/field_codec.h"
#include "runtime/animator_controller_files.h"
#include "runtime/navmesh_asset.h"
#include "runtime/scene_loader.h"
#include "runtime/settings_file.h"

namespace fuzz {

void prepare() {
  // A function-local static is initialised once, so calling this for every input does not register
  // the classes again.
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

Outcome navmesh_reader(std::string_view bytes) {
  std::vector<unsigned char> file(bytes.begin(), bytes.end());
  // A shorter input goes to the parser unpatched, as subspan past its end would be undefined. At
  // exactly the header size the data is empty and the size written is 0.
  if (file.size() >= runtime::navmesh_header_size) {
    const std::span<const unsigned char> data = std::span(file).subspan(runtime::navmesh_header_size);
    const auto size = static_cast<std::uint32_t>(data.size());
    // Covers the bytes after the header, so patching the header below does not change it.
    const std::uint64_t checksum = runtime::navmesh_checksum(data);
    std::memcpy(file.data() + runtime::navmesh_data_size_offset, &size, sizeof size);
    std::memcpy(file.data() + runtime::navmesh_checksum_offset, &checksum, sizeof checksum);
  }
  runtime::NavMeshBake bake;
  std::string error;
  const bool accepted = runtime::parse_navmesh(file, "content/scenes/Fuzz.navmesh", bake, error);
  if (accepted) query_navmesh(bake.data);
  return {accepted, error};
}

Outcome animator_controller_reader(std::string_view text) {
  try {
    (void)runtime::parse_animator_controller_file(text, "content/animators/Fuzz.json", "Fuzz");
    return {true, ""};
  } catch (const platform::FieldError& e) {
    // An exception of another type is no refusal: it escapes and stops the fuzzer.
    return {false, e.what()};
  }
}

Outcome recording_reader(std::string_view bytes) {
  app::RecordingRead read = app::decode_recording(bytes);
  // decode_recording gets no file name, so the label the regression replay expects at the start of
  // a refusal is added here.
  if (!read.recording) return {false, "fuzz.hrec: " + read.problem};
  app::StateTable table;
  for (const auto& entry : read.recording->entries) {
    if (const auto* checkpoint = std::get_if<app::Checkpoint>(&entry)) table.apply(*checkpoint);
  }
  const app::RecordingRead again = app::decode_recording(app::encode_recording(*read.recording));
  if (!again.recording || !(*again.recording == *read.recording))
    __builtin_trap();  // written, it must read back the same
  return {true, ""};
}

}  // namespace fuzz
