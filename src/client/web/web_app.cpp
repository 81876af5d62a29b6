#include "client/web/web_app.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <stdexcept>

#include "app/game_components.h"
#include "app/recording.h"
#include "app/run_recorder.h"
#include "client/prefs/mirrored_preference_store.h"
#include "platform/services.h"
#include "runtime/settings_file.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace client {

namespace {

// A long stall (a tab in the background, a slow first frame) must not leap the game ahead.
constexpr double kLongestFrame = 0.1;

// Where the page's content is packed (--preload-file).
constexpr const char* kContentDir = "/content";

// Frames between the recording's checkpoints. A checkpoint walks every field
// of the scene, which in wasm takes some milliseconds: every 10th frame (the
// desktop's) was most of the page's time in the world's step, so the page
// checks about once a second and a replay names a difference within it.
constexpr std::uint32_t kRecordingHashInterval = 60;

Font load_font() {
  std::string error;
  std::optional<Font> font = Font::load(kDefaultFontPath, &error);
  if (!font) throw std::runtime_error(error);
  return std::move(*font);
}

std::unique_ptr<runtime::World> open_world(const WebOptions& options, KeyValueMirror& storage) {
  app::register_all_components();
  runtime::WorldConfig config;
  config.content_dir = kContentDir;
  std::string error;
  if (!config.settings.read("/content/settings.json", &error)) std::cerr << error << '\n';
  config.frame_time = options.fixed_frame_time > 0 ? options.fixed_frame_time : 1.0 / 60.0;
  std::string report;
  config.preferences =
      std::make_unique<MirroredPreferenceStore>(runtime::SqlitePreferenceStore::open(":memory:"), storage, &report);
  if (!report.empty()) std::cerr << report << '\n';
  return std::make_unique<runtime::World>(std::move(config));
}

}  // namespace

WebApp::WebApp(WebOptions options)
    : options_(std::move(options)),
      world_(open_world(options_, storage_)),
      recorder_(std::make_unique<app::RunRecorder>(*world_, kContentDir, kRecordingHashInterval)),
      events_("#canvas"),
      input_(std::make_unique<InputLayer>(*world_)),
      hud_renderer_(load_font()),
      audio_(mixer_),
      director_(mixer_, audio_) {
  if (!audio_.open()) std::cerr << "no Web Audio in this browser (the game runs silent)\n";
  std::string error;
  if (!captions_.load("/content/captions.json", &error)) std::cerr << error << " (no captions)\n";
  director_.set_captions(&captions_);
  settings_ = ClientSettings::read(world_->preferences());
  if (options_.stick_on_right) settings_.stick_on_right = *options_.stick_on_right;
  if (options_.captions) settings_.captions = *options_.captions;
  if (options_.vibration) settings_.vibration = *options_.vibration;
  settings_.write(world_->preferences());
  fit_canvas();
  // The recording starts from the store's entries: the SQLite store behind the mirror holds them.
  const auto* mirrored = dynamic_cast<const MirroredPreferenceStore*>(&world_->preferences());
  if (const auto* sqlite =
          mirrored != nullptr ? dynamic_cast<const runtime::SqlitePreferenceStore*>(&mirrored->inner()) : nullptr) {
    recorder_->begin(options_.scene, *sqlite);
  } else {
    recorder_->begin(options_.scene);
  }
  if (!world_->open_scene(options_.scene)) {
    const auto& lines = world_->log().lines();
    throw std::runtime_error("scene '" + options_.scene +
                             "' cannot be opened: " + (lines.empty() ? "" : lines.back().text));
  }
}

WebApp::~WebApp() = default;

std::string WebApp::recording_bytes() { return app::encode_recording(recorder_->recording()); }

void WebApp::fit_canvas() {
  double css_w = 0, css_h = 0;
  browser::canvas_css_size(&css_w, &css_h);
  const double ratio = browser::pixel_ratio();
  ratio_ = ratio;
  events_.set_scale(css_h, ratio);
  const int w = std::max(1, static_cast<int>(std::lround(css_w * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(css_h * ratio)));
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  emscripten_set_canvas_element_size("#canvas", w, h);
  InputEvent resized;
  resized.kind = InputEvent::Kind::resized;
  resized.position = {static_cast<float>(w), static_cast<float>(h)};
  input_->handle(resized);
}

void WebApp::frame(double now_ms) {
  const double real_dt = last_ms_ < 0 ? 1.0 / 60.0 : (now_ms - last_ms_) / 1000.0;
  last_ms_ = now_ms;
  fit_canvas();
  events_.drain([this](const InputEvent& event) { input_->handle(event); });
  const bool running =
      input_->focused() && !browser::portrait_on_touch_screen() && (!options_.lockstep || allowed_frames_ > 0);
  // A lockstep page runs every frame it was given at once and draws the
  // last: software WebGL makes a drawn frame far dearer than a game step.
  for (long steps = options_.lockstep ? allowed_frames_ : 1; running && steps > 0; --steps) {
    world_->set_frame_time(options_.fixed_frame_time > 0 ? options_.fixed_frame_time
                                                         : std::clamp(real_dt, 0.001, kLongestFrame));
    input_->before_step();
    const auto start = std::chrono::steady_clock::now();
    world_->step();
    game_ms_total_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++frames_;
    input_->after_step();
  }
  const long stepped = options_.lockstep ? allowed_frames_ : 1;
  if (options_.lockstep) allowed_frames_ = 0;
  if (running) {
    apply_settings_.after_frame(*world_, settings_);
    captions_.advance(world_->frame_time() * static_cast<double>(stepped));
    if (const int buzz = captions_.take_vibration(); buzz > 0 && settings_.vibration) browser::vibrate(buzz);
  }
  // A driver's lockstep page draws only the frames it ran: the canvas keeps
  // the last one, and the browser answers the driver's input sooner.
  if (options_.lockstep && !running) return;
  snapshot_.take(*world_);
  const platform::Services& services = platform::services();
  const bool stopped = !running || (services.clock != nullptr && services.clock->time_scale() <= 0.0f);
  director_.update(snapshot_, world_->scene_changes(),
                   services.mixer != nullptr ? services.mixer->master_volume() : 1.0f, stopped);
  hud_layout_.build(snapshot_.canvases, {static_cast<float>(width_), static_cast<float>(height_)}, &world_->pointers());
  if (settings_.captions)
    hud_layout_.add_caption(captions_.current(), {static_cast<float>(width_), static_cast<float>(height_)});
  scene_renderer_.draw(snapshot_, width_, height_);
  hud_renderer_.draw(hud_layout_, width_, height_);
}

}  // namespace client
