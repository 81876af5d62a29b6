#pragma once
// Replays a recording (app/recording.h) headlessly: a fresh world from the
// recording's seed, frame time, first scene and store, its inputs given
// frame by frame as they came, and at each checkpoint the state compared;
// the first that differs stops the replay, naming the object, the component
// and the field.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

#include "app/recording.h"
#include "runtime/settings_file.h"

namespace app {

struct ReplaySettings {
  std::filesystem::path content_dir = "content";
  runtime::SettingsFile settings;
  bool echo_log = false;
};

struct ReplayOutcome {
  enum class Status { equal, differed, refused };
  Status status = Status::equal;
  std::uint64_t frames = 0;       // frames replayed
  std::uint64_t checkpoints = 0;  // checkpoints found equal
  bool content_changed = false;   // the content's hash is not the recording's
  double step_seconds = 0;        // in the world's steps alone: no loading, no checkpoints
  /// What differed, or why the run could not be had: one line.
  std::string message;
};

ReplayOutcome replay_recording(const Recording& recording, const ReplaySettings& settings);

/// `haunted replay FILE`: 0 when every checkpoint was equal, 1 when one differed, 2 for a bad file.
int run_replay(const std::filesystem::path& file, const ReplaySettings& settings, std::ostream& out, std::ostream& err);

/// Reads a recording file, or says why not in `problem` ("FILE: byte 12: ...").
std::optional<Recording> read_recording_file(const std::filesystem::path& file, std::string& problem);

}  // namespace app
