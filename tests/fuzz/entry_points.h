#pragma once
// The entry points the fuzzers drive and the regression replay calls: each
// hands one input to a reader exactly as the tool does with a file's text,
// and says what came of it. None may throw, crash, hang or leak.

#include <string>
#include <string_view>

namespace fuzz {

struct Outcome {
  bool accepted = false;
  std::string message;  // the refusal as the reader reports it; empty when accepted
};

/// Registers every component class once (scenes and scenarios name them).
void prepare();

/// The scene loader: the text as the contents of content/scenes/Fuzz.json.
Outcome scene_loader(std::string_view text);
/// The scenario reader: the text as a scenario file, read and checked, not run.
Outcome scenario_reader(std::string_view text);
/// The settings reader: the text as content/settings.json.
Outcome settings_reader(std::string_view text);
/// The navigation mesh reader: the bytes as content/scenes/Fuzz.navmesh,
/// with the size and checksum in its header rewritten to fit the rest (what
/// writes a file can write those too, and a fuzzer would not get past them);
/// a mesh it accepts is then loaded into Detour and queried (navmesh_queries.h).
Outcome navmesh_reader(std::string_view bytes);
/// The animator controller reader: the text as content/animators/Fuzz.json.
Outcome animator_controller_reader(std::string_view text);

/// The recording reader: the bytes as a recording file. One it accepts has
/// its checkpoints applied to a state table, as a replay applies them, and
/// must read back the same once written again.
Outcome recording_reader(std::string_view bytes);

}  // namespace fuzz
