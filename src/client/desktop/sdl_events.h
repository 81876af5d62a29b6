#pragma once
// SDL's events in the input layer's terms: window points to drawable pixels
// with y up, SDL's finger ids (and normalised finger positions) to small
// pointer ids from 0, the mouse as pointer -1, the keys the game knows.

#include <SDL.h>

#include <array>
#include <optional>

#include "client/input/input_event.h"

namespace client {

class SdlEventTranslator {
 public:
  /// `window` gives the sizes that positions are scaled between.
  explicit SdlEventTranslator(SDL_Window* window) : window_(window) {}
  std::optional<InputEvent> translate(const SDL_Event& event);

  static constexpr int kMaxFingers = 10;

 private:
  platform::Vec2 from_window_point(int x, int y) const;
  platform::Vec2 from_normalised(float x, float y) const;
  int finger_slot(SDL_FingerID id, bool claim);

  SDL_Window* window_;
  struct Finger {
    bool used = false;
    SDL_FingerID id = 0;
  };
  std::array<Finger, kMaxFingers> fingers_{};
};

}  // namespace client
