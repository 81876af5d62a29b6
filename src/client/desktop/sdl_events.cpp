/*
 * Translates SDL events one at a time into the input layer's events, or into nothing when the game
 * has no use for them. Positions come out in drawable pixels with y pointing up, whichever device
 * they came from. The finger table is the state kept between calls: a finger's down event claims a
 * slot, its moves look the slot up, and its lift frees it.
 */
#include "client/desktop/sdl_events.h"

namespace client {

namespace {

// Keycodes follow the keyboard layout, so W is the key that types w, wherever it sits.
std::optional<Key> key_of(SDL_Keycode code) {
  switch (code) {
    case SDLK_w:
      return Key::w;
    case SDLK_a:
      return Key::a;
    case SDLK_s:
      return Key::s;
    case SDLK_d:
      return Key::d;
    case SDLK_UP:
      return Key::up;
    case SDLK_DOWN:
      return Key::down;
    case SDLK_LEFT:
      return Key::left;
    case SDLK_RIGHT:
      return Key::right;
    case SDLK_SPACE:
      return Key::space;
    case SDLK_e:
      return Key::e;
    case SDLK_ESCAPE:
      return Key::escape;
    case SDLK_F1:
      return Key::f1;
    case SDLK_F9:
      return Key::f9;
    case SDLK_F11:
      return Key::f11;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Mouse positions are in window points from the top left, which on a high-DPI screen are larger
// than pixels. With a 1280x720 window and a 2560x1440 drawable, (100, 50) becomes (200, 1340).
platform::Vec2 SdlEventTranslator::from_window_point(int x, int y) const {
  int w = 1, h = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  // A zero size is replaced by 1 to avoid dividing by zero.
  const float sx = static_cast<float>(pw) / static_cast<float>(w > 0 ? w : 1);
  const float sy = static_cast<float>(ph) / static_cast<float>(h > 0 ? h : 1);
  return {static_cast<float>(x) * sx, static_cast<float>(ph) - static_cast<float>(y) * sy};
}

// SDL gives fingers as fractions of the window from the top left: (0.25, 0.25) on a 1280x720
// drawable becomes (320, 540).
platform::Vec2 SdlEventTranslator::from_normalised(float x, float y) const {
  int pw = 1, ph = 1;
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  return {x * static_cast<float>(pw), (1.0f - y) * static_cast<float>(ph)};
}

// A finger keeps the slot it went down in until it lifts; a finger beyond the
// tenth is ignored.
int SdlEventTranslator::finger_slot(SDL_FingerID id, bool claim) {
  for (int i = 0; i < kMaxFingers; ++i) {
    if (fingers_[static_cast<std::size_t>(i)].used && fingers_[static_cast<std::size_t>(i)].id == id) return i;
  }
  // Only a down event may claim a slot. The moves and the lift of an ignored finger find none and
  // are dropped, even if a slot has become free since.
  if (!claim) return -1;
  // The lowest free slot is taken: with fingers in 0 and 1, lifting the first and touching again
  // gives 0, while the other keeps 1.
  for (int i = 0; i < kMaxFingers; ++i) {
    Finger& f = fingers_[static_cast<std::size_t>(i)];
    if (!f.used) {
      f = {true, id};
      return i;
    }
  }
  return -1;
}

std::optional<InputEvent> SdlEventTranslator::translate(const SDL_Event& e) {
  using Kind = InputEvent::Kind;
  InputEvent out;
  switch (e.type) {
    case SDL_QUIT:
      out.kind = Kind::quit;
      return out;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out.kind = Kind::focus_lost;
          return out;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out.kind = Kind::focus_gained;
          return out;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          int pw = 0, ph = 0;
          // The event's own size is in window points, so the drawable is asked for its pixels
          // instead.
          SDL_GL_GetDrawableSize(window_, &pw, &ph);
          out.kind = Kind::resized;
          out.position = {static_cast<float>(pw), static_cast<float>(ph)};
          return out;
        }
        case SDL_WINDOWEVENT_CLOSE:
          out.kind = Kind::quit;
          return out;
        default:
          return std::nullopt;
      }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;  // the finger's own events carry it
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT) {
        out.kind = down ? Kind::pointer_down : Kind::pointer_up;
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        out.kind = down ? Kind::mouse_look_down : Kind::mouse_look_up;
      } else {
        return std::nullopt;
      }
      out.pointer = kMousePointer;
      out.position = from_window_point(e.button.x, e.button.y);
      return out;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      out.kind = Kind::pointer_move;
      out.pointer = kMousePointer;
      out.position = from_window_point(e.motion.x, e.motion.y);
      return out;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const int slot = finger_slot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (slot < 0) return std::nullopt;
      out.kind = e.type == SDL_FINGERDOWN ? Kind::pointer_down
                 : e.type == SDL_FINGERUP ? Kind::pointer_up
                                          : Kind::pointer_move;
      out.pointer = slot;
      out.position = from_normalised(e.tfinger.x, e.tfinger.y);
      // Freed after the slot number went into the event, so the lift still carries the id its down
      // event had.
      if (e.type == SDL_FINGERUP) fingers_[static_cast<std::size_t>(slot)].used = false;
      return out;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A held key makes SDL repeat its down event; passing those on would, for example, toggle
      // the F1 overlay again and again.
      if (e.key.repeat != 0) return std::nullopt;
      const auto key = key_of(e.key.keysym.sym);
      if (!key) return std::nullopt;
      out.kind = e.type == SDL_KEYDOWN ? Kind::key_down : Kind::key_up;
      out.key = *key;
      return out;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace client
