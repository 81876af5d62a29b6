/*
 * Turns touch, mouse, key and visibility callbacks into InputEvents on one queue. The constructor
 * registers the static handlers with the object as their user pointer; each handler translates its
 * event and calls push, and drain empties the queue. Positions are converted when the event
 * arrives, not when it is drained, so they use the scale from the latest set_scale call.
 */
#include "client/web/html5_input.h"

#include <emscripten/html5.h>

#include <cstring>
#include <optional>

namespace client {

namespace {

// Matches the physical key's code, so WASD keeps its place on other keyboard layouts. A key
// outside the table gives nullopt, and on_key then leaves it to the page.
std::optional<Key> key_of(const char* code) {
  struct Entry {
    const char* code;
    Key key;
  };
  static constexpr Entry kKeys[] = {
      {"KeyW", Key::w},      {"KeyA", Key::a},         {"KeyS", Key::s},         {"KeyD", Key::d},
      {"ArrowUp", Key::up},  {"ArrowDown", Key::down}, {"ArrowLeft", Key::left}, {"ArrowRight", Key::right},
      {"Space", Key::space}, {"KeyE", Key::e},         {"Escape", Key::escape},  {"F1", Key::f1},
  };
  for (const Entry& e : kKeys) {
    if (std::strcmp(e.code, code) == 0) return e.key;
  }
  return std::nullopt;
}

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto& input = *static_cast<Html5Input*>(user);
  using Kind = InputEvent::Kind;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The list also holds fingers that are down but did not cause this event; without this check
    // they would be queued again.
    if (!t.isChanged) continue;
    const bool start = type == EMSCRIPTEN_EVENT_TOUCHSTART;
    const bool end = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    const int slot = input.touch_slot(t.identifier, start);
    // A touch that found every slot taken at its start stays ignored: its moves and end do not
    // claim one.
    if (slot < 0) continue;
    InputEvent out;
    out.kind = start ? Kind::pointer_down : end ? Kind::pointer_up : Kind::pointer_move;
    out.pointer = slot;
    out.position = input.to_drawable(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
    input.push(out);
    // Freed only after the pointer_up is queued, so a new touch can take the number only behind
    // that event.
    if (end) input.free_slot(slot);
  }
  return EM_TRUE;
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto& input = *static_cast<Html5Input*>(user);
  using Kind = InputEvent::Kind;
  InputEvent out;
  out.pointer = kMousePointer;
  out.position = input.to_drawable(static_cast<double>(e->targetX), static_cast<double>(e->targetY));
  const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
  // Moves are tested first because the browser reports button 0 for them, which would otherwise
  // read as a left release.
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    out.kind = Kind::pointer_move;
  } else if (e->button == 0) {
    out.kind = down ? Kind::pointer_down : Kind::pointer_up;
  } else if (e->button == 2) {
    out.kind = down ? Kind::mouse_look_down : Kind::mouse_look_up;
  } else {
    return EM_FALSE;
  }
  input.push(out);
  return EM_TRUE;
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* user) {
  const std::optional<Key> key = key_of(e->code);
  // A held key's repeats queue nothing but still return true, so the page does not scroll on Space
  // or the arrows.
  if (!key || e->repeat) return key.has_value();
  InputEvent out;
  out.kind = type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::Kind::key_down : InputEvent::Kind::key_up;
  out.key = *key;
  static_cast<Html5Input*>(user)->push(out);
  return EM_TRUE;
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  InputEvent out;
  out.kind = e->hidden ? InputEvent::Kind::focus_lost : InputEvent::Kind::focus_gained;
  static_cast<Html5Input*>(user)->push(out);
  return EM_FALSE;
}

}  // namespace

Html5Input::Html5Input(const char* target) : target_(target) {
  // The reserved capacity is also the limit that push checks, so the queue never reallocates.
  queue_.reserve(256);
  emscripten_set_touchstart_callback(target_, this, EM_TRUE, &on_touch);
  emscripten_set_touchmove_callback(target_, this, EM_TRUE, &on_touch);
  emscripten_set_touchend_callback(target_, this, EM_TRUE, &on_touch);
  emscripten_set_touchcancel_callback(target_, this, EM_TRUE, &on_touch);
  emscripten_set_mousedown_callback(target_, this, EM_TRUE, &on_mouse);
  emscripten_set_mouseup_callback(target_, this, EM_TRUE, &on_mouse);
  emscripten_set_mousemove_callback(target_, this, EM_TRUE, &on_mouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &on_key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &on_key);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, &on_visibility);
}

Html5Input::~Html5Input() { emscripten_html5_remove_all_event_listeners(); }

void Html5Input::push(const InputEvent& event) {
  // Bounded: a page that stopped drawing (hidden) must not grow this forever.
  if (queue_.size() < queue_.capacity()) queue_.push_back(event);
}

// Flips y before scaling: with a height of 400 and a ratio of 2, CSS (100, 50) becomes (200, 700).
platform::Vec2 Html5Input::to_drawable(double css_x, double css_y) const {
  return {static_cast<float>(css_x * ratio_), static_cast<float>((css_height_ - css_y) * ratio_)};
}

// Looks for the id before claiming, so one touch never holds two slots. A new touch takes the
// lowest free slot: if 0 and 1 are held and 0 lifts, the next finger gets 0.
int Html5Input::touch_slot(long id, bool claim) {
  for (int i = 0; i < kMaxTouches; ++i) {
    if (slots_[static_cast<std::size_t>(i)].used && slots_[static_cast<std::size_t>(i)].id == id) return i;
  }
  if (!claim) return -1;
  for (int i = 0; i < kMaxTouches; ++i) {
    Slot& s = slots_[static_cast<std::size_t>(i)];
    if (!s.used) {
      s = {true, id};
      return i;
    }
  }
  return -1;
}

}  // namespace client
