/*
 * Owns what a frame needs on the desktop and runs it in a fixed order: snapshot of the world,
 * sound, HUD layout, drawing, overlay, swap. The renderers, the audio director and the layout work
 * from the one snapshot taken at the start, so they agree on the same moment.
 */
#include "client/desktop/front_end.h"

#include <stdexcept>

#include "platform/services.h"
#include "runtime/world.h"

namespace client {

namespace {

// Turns a failed load into an exception, so construction stops and the members already built, the
// window among them, are destroyed.
Font load_font() {
  std::string error;
  std::optional<Font> font = Font::load(kDefaultFontPath, &error);
  if (!font) throw std::runtime_error(error);
  return std::move(*font);
}

}  // namespace

FrontEnd::FrontEnd(const WindowOptions& options)
    : window_("Haunted House", options.width, options.height, options.fullscreen),
      translator_(window_.sdl()),
      hud_renderer_(load_font()),
      overlay_(window_.sdl(), window_.context()),
      audio_(options.audio ? std::make_unique<SdlAudio>(mixer_) : nullptr),
      director_(mixer_, audio_ ? static_cast<AudioOutput&>(*audio_) : silent_) {
  // Done in the body because captions_ is declared after director_ and does not exist yet when
  // director_ is built.
  director_.set_captions(&captions_);
}

void FrontEnd::present(const runtime::World& world, const runtime::PointerRouter* pointers, FrameTimes times,
                       bool frozen, Screenshot* shot) {
  const auto start = std::chrono::steady_clock::now();
  // Without a counter this yields 0, so both differences below come out as 0.
  const auto allocations = [this] { return count_allocations_ != nullptr ? count_allocations_() : 0; };
  const std::uint64_t before = allocations();
  int width = 0, height = 0;
  window_.drawable_size(&width, &height);
  snapshot_.take(world);
  if (world.scene_changes() != prepared_scene_) {
    director_.prepare(world);
    prepared_scene_ = world.scene_changes();
  }
  // The game's own clock and mixer: paused when its time stands still.
  const platform::Services& services = platform::services();
  // Captions stand still together with the sound, but the current ones are still drawn.
  const bool stopped = frozen || (services.clock != nullptr && services.clock->time_scale() <= 0.0f);
  director_.update(snapshot_, world.scene_changes(), services.mixer != nullptr ? services.mixer->master_volume() : 1.0f,
                   stopped);
  hud_layout_.build(snapshot_.canvases, {static_cast<float>(width), static_cast<float>(height)}, pointers);
  if (!stopped) captions_.advance(times.frame_ms / 1000.0);
  if (show_captions_)
    hud_layout_.add_caption(captions_.current(), {static_cast<float>(width), static_cast<float>(height)});
  const std::uint64_t prepared = allocations();
  scene_renderer_.draw(snapshot_, width, height);
  hud_renderer_.draw(hud_layout_, width, height);
  times.client_ms = ms_since(start);
  own_allocations_ = prepared - before;
  drawing_allocations_ = allocations() - prepared;
  times.draw_calls = scene_renderer_.draw_calls() + 1;
  overlay_.draw(world, snapshot_, times, width, height);
  // Read before the swap, after which the back buffer's contents are undefined.
  if (shot != nullptr) *shot = read_back_buffer(width, height);
  times_ = times;
  window_.swap();
}

}  // namespace client
