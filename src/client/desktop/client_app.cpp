/*
 * Runs the game in a desktop window, in two ways. ClientApp builds the world, recorder, front end
 * and input, opens the first scene, and then each frame() polls events, steps the world, presents
 * it and waits out the frame-rate limit until the window closes. run_playthrough() builds no
 * ClientApp: the scenario runner drives its own world, and an observer shows each frame.
 */
#include "client/desktop/client_app.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "app/game_components.h"
#include "app/record.h"
#include "app/run_recorder.h"
#include "app/scenario.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace client {

namespace {

// A long stall (a debugger, a dragged window) must not leap the game ahead.
constexpr double kLongestFrame = 0.1;

// Sleeps until a moment counted from the frame's start, so work already done is included: at 50
// fps, 12 ms of work leaves 8 ms of sleep, and a frame over 20 ms does not wait. Zero or less
// means no limit.
void hold_to(std::chrono::steady_clock::time_point frame_start, int max_fps) {
  if (max_fps <= 0) return;
  std::this_thread::sleep_until(frame_start + std::chrono::duration<double>(1.0 / max_fps));
}

}  // namespace

ClientApp::ClientApp(ClientOptions options) : options_(std::move(options)) {
  app::register_all_components();
  runtime::WorldConfig config;
  config.content_dir = options_.content_dir;
  config.seed = options_.seed;
  config.settings = options_.settings;
  // Holds only until the first step, since frame() sets the time again before each one.
  config.frame_time = options_.fixed_frame_time > 0 ? options_.fixed_frame_time : 1.0 / 60.0;
  std::string report;
  config.preferences = runtime::SqlitePreferenceStore::open(options_.prefs_path, &report);
  if (!report.empty()) std::cerr << report << '\n';
  world_ = std::make_unique<runtime::World>(std::move(config));
  recorder_ = std::make_unique<app::RunRecorder>(*world_, options_.content_dir);
  front_end_ = std::make_unique<FrontEnd>(options_.window);
  if (const SdlAudio* audio = front_end_->audio_device(); audio != nullptr && !audio->open())
    std::cerr << audio->problem() << " (the game runs silent)\n";
  input_ = std::make_unique<InputLayer>(*world_);
  int width = 0, height = 0;
  front_end_->drawable_size(&width, &height);
  world_->pointers().set_screen_size({static_cast<float>(width), static_cast<float>(height)});
  // The order decides who wins: given preferences go into the store, the settings are read from
  // it, the explicit options override them, and the result is written back so that the store
  // agrees.
  for (const auto& [key, value] : options_.initial_preferences) world_->preferences().set_int(key, value);
  client_settings_ = ClientSettings::read(world_->preferences());
  if (options_.stick_on_right) client_settings_.stick_on_right = *options_.stick_on_right;
  if (options_.captions) client_settings_.captions = *options_.captions;
  client_settings_.write(world_->preferences());
  front_end_->set_show_captions(client_settings_.captions);
  if (std::string error; !front_end_->captions().load(options_.content_dir / "captions.json", &error))
    std::cerr << error << " (no captions)\n";
  std::string scene = options_.scene;
  // A given level, 0 included, overrides the scene option: the level goes into the preferences and
  // GamePlay is opened.
  if (options_.level) {
    world_->preferences().set_int("CurrentLevel", *options_.level);
    scene = "GamePlay";
  }
  // Recording begins once preferences and scene name are settled, and before the scene opens.
  recorder_->begin(scene);
  // Throwing here leaves the constructor, so the destructor does not run and no recording is
  // written.
  if (!world_->open_scene(scene)) {
    const auto& lines = world_->log().lines();
    throw std::runtime_error("scene '" + scene + "' cannot be opened: " + (lines.empty() ? "" : lines.back().text));
  }
  // Taken after loading, so the first frame does not count the load as elapsed time.
  last_frame_ = std::chrono::steady_clock::now();
}

ClientApp::~ClientApp() {
  if (options_.record_path.empty()) return;
  if (const std::string problem = write_recording(options_.record_path); !problem.empty())
    std::cerr << "haunted-play: --record " << options_.record_path << ": " << problem << '\n';
}

// Returns an empty string on success, otherwise the problem to print. F9 and the destructor may
// both call it in one run.
std::string ClientApp::write_recording(const std::filesystem::path& path) {
  const app::OutputGuard guard = app::run_inputs_guard(options_.content_dir, options_.prefs_path);
  return app::write_recording_file(path, app::encode_recording(recorder_->recording()), &guard);
}

namespace {

// Beside the store (the folder a player knows to look in), named by the time it was written.
std::filesystem::path recording_beside(const std::string& prefs_path) {
  const std::string name = app::saved_run_name();
  const std::filesystem::path store(prefs_path);
  // An in-memory store has no folder, so the bare name lands in the working directory; a store at
  // saves/prefs.db puts the file in saves.
  return prefs_path == ":memory:" ? std::filesystem::path(name) : store.parent_path() / name;
}

}  // namespace

bool ClientApp::frame(Screenshot* shot) {
  if (closed_) return false;
  const auto start = std::chrono::steady_clock::now();
  // Measured from start to start, so the previous frame's wait is part of it.
  const double real_dt = std::chrono::duration<double>(start - last_frame_).count();
  last_frame_ = start;
  front_end_->poll([this](const InputEvent& event) {
    if (event.kind == InputEvent::Kind::quit) closed_ = true;
    if (event.kind == InputEvent::Kind::key_down && event.key == Key::f9) {
      const std::filesystem::path file = recording_beside(options_.prefs_path);
      const std::string problem = write_recording(file);
      std::cerr << "haunted-play: " << (problem.empty() ? "recording written to " : "recording not written: ")
                << (problem.empty() ? file.string() : problem) << '\n';
    }
    input_->handle(event);
  });
  // A quit just polled ends here, with no further step or present.
  if (closed_) return false;
  FrameTimes times;
  times.frame_ms = real_dt * 1000.0;
  // Without focus the world is not stepped but is still drawn. The time away is not made up,
  // because last_frame_ keeps moving.
  if (input_->focused()) {
    // A fixed time is used as it is. Real time is bounded: a 2.5 s stall steps 0.1 s, and a 0.2 ms
    // frame steps 1 ms.
    world_->set_frame_time(options_.fixed_frame_time > 0 ? options_.fixed_frame_time
                                                         : std::clamp(real_dt, 0.001, kLongestFrame));
    input_->before_step();
    const auto step_start = std::chrono::steady_clock::now();
    world_->step();
    times.game_ms = ms_since(step_start);
    input_->after_step();
    apply_settings_.after_frame(*world_, client_settings_);
  }
  front_end_->present(*world_, &world_->pointers(), times, !input_->focused(), shot);
  hold_to(start, options_.max_fps);
  return true;
}

int ClientApp::run() {
  while (frame()) {
  }
  return 0;
}

namespace {

// Thrown by the observer to leave the scenario runner early; having a type of its own lets real
// failures pass the catch below.
struct WindowClosed {};

}  // namespace

int run_playthrough(const ClientOptions& options, const std::filesystem::path& file) {
  app::register_all_components();
  FrontEnd front_end(options.window);
  app::ScenarioSettings settings;
  settings.content_dir = options.content_dir;
  settings.settings = options.settings;
  settings.seed = options.seed;
  // Each of the scenario's frames is shown for as long as it lasts in the game.
  auto due = std::chrono::steady_clock::now();
  auto last = due;
  settings.frame_observer = [&](const runtime::World& world, double) {
    bool closed = false;
    front_end.poll([&](const InputEvent& event) { closed = closed || event.kind == InputEvent::Kind::quit; });
    // Thrown only after poll() has returned, so the exception does not unwind through the event
    // loop.
    if (closed) throw WindowClosed{};
    FrameTimes times;
    const auto now = std::chrono::steady_clock::now();
    times.frame_ms = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    front_end.present(world, nullptr, times, false);
    // The due time grows from its last value, not from now, so a late frame shortens the next
    // waits instead of slowing the whole run. With no frame time set, 0.02 s gives 50 frames a
    // second.
    due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(settings.frame_time.value_or(0.02)));
    std::this_thread::sleep_until(due);
  };
  try {
    return app::run_scenarios({file}, settings, std::cout, std::cerr);
  } catch (const WindowClosed&) {
    // Closing the window counts as a normal end, whatever the scenario had reached.
    return 0;
  }
}

}  // namespace client
