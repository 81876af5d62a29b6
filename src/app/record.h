#pragma once
// `haunted record SCENARIO -o FILE`: plays a scenario of a player's input
// (no operations called, no objects switched) and writes its recording
// (app/recording.h) through app/safe_output.h, for `haunted replay FILE`.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

#include "app/recording.h"
#include "app/safe_output.h"
#include "app/scenario.h"

namespace CLI {
class App;
}

namespace app {

struct RecordOptions {
  std::string scenario;
  std::string output;
  std::uint32_t hash_every = default_hash_interval;  // frames between checkpoints
};

/// Declares the subcommand on `tool`; `options` receives what it parses.
CLI::App* add_record_command(CLI::App& tool, RecordOptions& options);
/// Declares `replay FILE` on `tool`; `file` receives it.
CLI::App* add_replay_command(CLI::App& tool, std::string& file);

/// Records the scenario's run: 0 when it passed and the file was written, 1
/// when it failed (the file is written all the same: a failing run is what a
/// report is for), 2 for a bad scenario or an output that may not be written.
int run_record(const RecordOptions& options, ScenarioSettings settings, std::ostream& out, std::ostream& err);

/// Writes `bytes` to `path` through SafeOutput; the problem, or "".
std::string write_recording_file(const std::filesystem::path& path, const std::string& bytes,
                                 const OutputGuard* guard = nullptr);

}  // namespace app
