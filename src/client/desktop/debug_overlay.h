#pragma once
// The F1 overlay (Dear ImGui): frame time, the game's and the client's cost
// per frame, the enemy's state and what the view's gaze hits. It takes no
// input: it only shows, so it never steals a touch from the game.

#include <SDL.h>

#include <array>
#include <string>

#include "client/scene/scene_snapshot.h"

namespace runtime {
class World;
}

namespace client {

struct FrameTimes {
  double frame_ms = 0;   // from one frame's start to the next
  double game_ms = 0;    // the world's step
  double client_ms = 0;  // gathering the scene, the HUD and the audio, and submitting the draws
  int draw_calls = 0;
};

class DebugOverlay {
 public:
  DebugOverlay(SDL_Window* window, SDL_GLContext context);
  ~DebugOverlay();
  DebugOverlay(const DebugOverlay&) = delete;
  DebugOverlay& operator=(const DebugOverlay&) = delete;

  void toggle() { shown_ = !shown_; }
  bool shown() const { return shown_; }
  /// Draws the overlay over the frame when shown.
  void draw(const runtime::World& world, const SceneSnapshot& snapshot, const FrameTimes& times, int width, int height);

 private:
  bool shown_ = false;
  std::array<float, 120> frame_history_{};
  std::size_t history_at_ = 0;
};

}  // namespace client
