#pragma once
// The game in a browser tab. One frame per animation frame: the page's events
// go through the input layer into the world, the world steps by the time
// that passed (or by the URL's fixed `frame_time`), unless the tab is hidden
// or a phone is held upright, and the frame is drawn and its sounds played
// with the desktop's renderer, HUD and mixer. The canvas follows the page's
// size at the device's pixel ratio. The run is recorded from the start, as
// the desktop's is, so a player can hand it over as a file.

#include <memory>
#include <optional>
#include <string>

#include "client/audio/audio_director.h"
#include "client/audio/captions.h"
#include "client/audio/voice_mixer.h"
#include "client/hud/hud_layout.h"
#include "client/input/input_layer.h"
#include "client/prefs/client_settings.h"
#include "client/render/hud_renderer.h"
#include "client/render/scene_renderer.h"
#include "client/scene/scene_snapshot.h"
#include "client/web/browser.h"
#include "client/web/html5_input.h"
#include "client/web/web_audio.h"

namespace app {
class RunRecorder;
}
namespace runtime {
class World;
}

namespace client {

struct WebOptions {
  std::string scene = "Splash";
  double fixed_frame_time = 0;  // > 0: each frame advances the game by this (tests), else by real time
  bool lockstep = false;        // the game runs only the frames allow_frames() gives it (a driver's steps)
  /// Settings the page's URL gives (?stick=right, ?captions=0, ?vibration=0), kept in the store.
  std::optional<bool> stick_on_right, captions, vibration;
};

class WebApp {
 public:
  /// Needs the page's WebGL2 context current; throws std::runtime_error saying what is missing.
  explicit WebApp(WebOptions options);
  ~WebApp();

  void frame(double now_ms);
  runtime::World& world() { return *world_; }
  const HudLayout& hud() const { return hud_layout_; }
  /// The game's own cost (the world's step) of the frames so far, for the page's figures.
  double game_ms_total() const { return game_ms_total_; }
  long frames() const { return frames_; }
  double pixel_ratio() const { return ratio_; }
  void allow_frames(int frames) { allowed_frames_ += frames; }
  /// The run so far as a recording file's bytes (`haunted replay` reads it):
  /// the page offers it as a download for a bug report.
  std::string recording_bytes();

 private:
  void fit_canvas();

  WebOptions options_;
  browser::LocalStorageMirror storage_;
  std::unique_ptr<runtime::World> world_;
  std::unique_ptr<app::RunRecorder> recorder_;  // from before the first scene opens
  Html5Input events_;
  std::unique_ptr<InputLayer> input_;
  SceneRenderer scene_renderer_;
  HudRenderer hud_renderer_;
  VoiceMixer mixer_;
  WebAudio audio_;
  AudioDirector director_;
  Captions captions_;
  ClientSettings settings_;
  SceneSettingsApplier apply_settings_;
  SceneSnapshot snapshot_;
  HudLayout hud_layout_;
  double ratio_ = 1;
  long allowed_frames_ = 0;
  int width_ = 0;
  int height_ = 0;
  double last_ms_ = -1;
  double game_ms_total_ = 0;
  long frames_ = 0;
};

}  // namespace client
