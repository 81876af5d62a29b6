#pragma once
// The desktop's side of a frame: the window's events in, the world's picture,
// HUD, overlay and sound out. The same for a played game and for a watched
// playthrough: it only reads the world.

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "client/audio/audio_director.h"
#include "client/audio/captions.h"
#include "client/audio/voice_mixer.h"
#include "client/desktop/debug_overlay.h"
#include "client/desktop/sdl_audio.h"
#include "client/desktop/sdl_events.h"
#include "client/desktop/window.h"
#include "client/hud/hud_layout.h"
#include "client/render/hud_renderer.h"
#include "client/render/scene_renderer.h"
#include "client/render/screenshot.h"
#include "client/scene/scene_snapshot.h"

namespace runtime {
class PointerRouter;
class World;
}  // namespace runtime

namespace client {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool audio = true;
};

class FrontEnd {
 public:
  /// Throws std::runtime_error when the window, GL or the font cannot be had.
  explicit FrontEnd(const WindowOptions& options);

  /// Every pending window event, translated; F1 and F11 are taken here.
  template <class OnEvent>
  void poll(OnEvent&& on_event) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      const std::optional<InputEvent> event = translator_.translate(e);
      if (!event) continue;
      if (event->kind == InputEvent::Kind::key_down && event->key == Key::f1) overlay_.toggle();
      if (event->kind == InputEvent::Kind::key_down && event->key == Key::f11) window_.toggle_fullscreen();
      on_event(*event);
    }
  }

  /// Draws `world` (the HUD with the buttons `pointers` hold, when given),
  /// plays its sounds, reads the frame into `*shot` when asked, and shows it.
  /// `frozen`: the world does not run now (focus lost), so neither does its sound.
  void present(const runtime::World& world, const runtime::PointerRouter* pointers, FrameTimes times, bool frozen,
               Screenshot* shot = nullptr);

  void drawable_size(int* width, int* height) const { window_.drawable_size(width, height); }
  /// A benchmark's count of heap allocations so far: with it, each frame
  /// records what the client's own work (gathering the scene, the audio, the
  /// HUD's layout) and the drawing (GL, the driver's) allocated.
  void set_allocation_counter(std::uint64_t (*count)()) { count_allocations_ = count; }
  std::uint64_t own_allocations() const { return own_allocations_; }
  std::uint64_t drawing_allocations() const { return drawing_allocations_; }
  const FrameTimes& last_times() const { return times_; }
  const HudLayout& hud() const { return hud_layout_; }
  const SceneSnapshot& snapshot() const { return snapshot_; }
  const AudioDirector& audio() const { return director_; }
  const VoiceMixer& mixer() const { return mixer_; }
  /// The sound device; nullptr when sound was not asked for.
  const SdlAudio* audio_device() const { return audio_.get(); }
  Window& window() { return window_; }
  const DebugOverlay& overlay() const { return overlay_; }
  /// The sounds' captions, shown at the bottom while `show_captions`.
  Captions& captions() { return captions_; }
  void set_show_captions(bool show) { show_captions_ = show; }

 private:
  Window window_;
  SdlEventTranslator translator_;
  SceneRenderer scene_renderer_;
  HudRenderer hud_renderer_;
  DebugOverlay overlay_;
  VoiceMixer mixer_;
  std::unique_ptr<SdlAudio> audio_;
  AudioOutput silent_;
  AudioDirector director_;
  Captions captions_;
  bool show_captions_ = true;
  SceneSnapshot snapshot_;
  HudLayout hud_layout_;
  FrameTimes times_;
  std::uint64_t prepared_scene_ = ~std::uint64_t{0};  // the scene change the audio was last prepared for
  std::uint64_t (*count_allocations_)() = nullptr;
  std::uint64_t own_allocations_ = 0;
  std::uint64_t drawing_allocations_ = 0;
};

/// Milliseconds since `since`.
inline double ms_since(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace client
