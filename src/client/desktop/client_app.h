#pragma once
// haunted-play: the game in a window. One frame: the window's events go
// through the input layer into the world, the world steps by the real time
// that passed (unless the window lost focus: then it stands still), and the
// front end draws and plays it. The window's close ends the run between
// frames, so the preference store is closed whole.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/desktop/front_end.h"
#include "client/input/input_layer.h"
#include "client/prefs/client_settings.h"
#include "runtime/settings_file.h"

namespace runtime {
class World;
}
namespace app {
class RunRecorder;
}

namespace client {

struct ClientOptions {
  std::filesystem::path content_dir = "content";
  std::string prefs_path = ":memory:";
  std::string scene = "Splash";
  std::optional<int> level;  // open this level of GamePlay instead of `scene`
  WindowOptions window;
  double fixed_frame_time = 0;  // > 0: each frame advances the game by this (tests, the bench), else by real time
  int max_fps = 60;             // frames are held back to this; 0 runs flat out
  std::uint64_t seed = 1;
  /// Written to the store before the first scene opens (a test's starting progress).
  std::vector<std::pair<std::string, int>> initial_preferences;
  runtime::SettingsFile settings;
  /// The run is recorded from the start (app/run_recorder.h); F9 writes it so
  /// far beside the store, and the window's close writes it here when given.
  std::string record_path;
  /// The client's settings to keep in the store (else what the store holds).
  std::optional<bool> stick_on_right, captions;
};

class ClientApp {
 public:
  /// Opens the world and the window; throws std::runtime_error saying why it cannot.
  explicit ClientApp(ClientOptions options);
  ~ClientApp();

  /// One frame; false once the window has been closed. `shot` receives the frame's picture.
  bool frame(Screenshot* shot = nullptr);
  /// Frames until the window is closed. Returns the exit code.
  int run();

  runtime::World& world() { return *world_; }
  FrontEnd& front_end() { return *front_end_; }
  const InputLayer& input() const { return *input_; }
  /// The run so far, as recorded from the first scene on.
  app::RunRecorder& recorder() { return *recorder_; }
  /// Writes the recording of the run so far to `path`; the problem, or "".
  std::string write_recording(const std::filesystem::path& path);

 private:
  ClientOptions options_;
  std::unique_ptr<runtime::World> world_;
  std::unique_ptr<FrontEnd> front_end_;
  std::unique_ptr<InputLayer> input_;
  std::unique_ptr<app::RunRecorder> recorder_;
  ClientSettings client_settings_;
  SceneSettingsApplier apply_settings_;
  std::chrono::steady_clock::time_point last_frame_;
  bool closed_ = false;
};

/// Shows scenario `file` played in the window at real speed. Returns the
/// scenario tool's exit code (0 passed, 1 failed, 2 bad file), or 0 when the
/// window was closed before its end.
int run_playthrough(const ClientOptions& options, const std::filesystem::path& file);

}  // namespace client
