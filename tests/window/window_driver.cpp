/*
 * Runs the client frame by frame at a fixed time step and turns taps and scripted moves into SDL
 * finger events. Pushing an event only queues it; the client meets it in the next frame, so the
 * order of pushes and frames decides what the game sees. Positions are window pixels with y
 * counted upwards, as the layout has them, and are converted where the event is built. Taps use
 * finger 7, the thumb 100, and look fingers 101 and up, so they never share an id.
 */
#include "tests/window/window_driver.h"

#include <algorithm>
#include <cstdlib>
#include <glm/geometric.hpp>

#include "platform/game_object.h"
#include "platform/input_widgets.h"
#include "runtime/world.h"

namespace window_test {

using platform::Vec2;

WindowDriver::WindowDriver(std::string scene, std::vector<std::pair<std::string, int>> preferences) {
  client::ClientOptions options;
  options.content_dir = HAUNTED_CONTENT_DIR;
  options.prefs_path = ":memory:";
  options.scene = std::move(scene);
  options.window.width = kWidth;
  options.window.height = kHeight;
  options.fixed_frame_time = 0.02;  // the playthroughs' frame: the same game whatever the machine's speed
  options.max_fps = 0;
  options.initial_preferences = std::move(preferences);
  app_ = std::make_unique<client::ClientApp>(std::move(options));
}

void WindowDriver::frame() { app_->frame(); }

void WindowDriver::frames(int n) {
  for (int i = 0; i < n; ++i) frame();
}

bool WindowDriver::until(const std::function<bool()>& done, double seconds) {
  // The 0.02 must match fixed_frame_time in the constructor: 5 seconds are 250 frames. `done` is
  // asked before each frame, so a condition that already holds costs none, and once more after the
  // last.
  for (int i = 0; i < static_cast<int>(seconds / 0.02); ++i) {
    if (done()) return true;
    frame();
  }
  return done();
}

std::optional<platform::ScreenRect> WindowDriver::rect_of(const std::string& path) {
  const platform::GameObject* object = world().find(path);
  if (object == nullptr) return std::nullopt;
  return platform::screen_rect(*object, world().pointers().screen_size());
}

bool WindowDriver::shown(const std::string& path) {
  const platform::GameObject* object = world().find(path);
  return object != nullptr && object->active_in_hierarchy();
}

void WindowDriver::finger(Uint32 type, SDL_FingerID id, Vec2 at) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  const Vec2 size = world().pointers().screen_size();
  e.tfinger.x = at.x / size.x;
  // At 180 on a window 720 high, y becomes 0.75.
  e.tfinger.y = 1.0f - at.y / size.y;  // SDL counts from the top
  e.tfinger.pressure = 1.0f;
  SDL_PushEvent(&e);
}

bool WindowDriver::tap(const std::string& path) {
  const auto rect = rect_of(path);
  if (!rect || !shown(path)) return false;
  // The frame between down and up lets the client see the press before the release. True means the
  // finger was sent, not that the widget reacted.
  finger(SDL_FINGERDOWN, 7, rect->center());
  frame();
  finger(SDL_FINGERUP, 7, rect->center());
  frame();
  return true;
}

client::Screenshot WindowDriver::screenshot() {
  client::Screenshot shot;
  // Taking a picture advances the game by one frame.
  app_->frame(&shot);
  return shot;
}

void SdlFingers::down(platform::GameObject& field, platform::GameObject* stick, Vec2 look, std::optional<Vec2> thumb) {
  runtime::PointerRouter& router = driver_.world().pointers();
  field_ = platform::screen_rect(field, router.screen_size()).value_or(platform::ScreenRect{});
  field_object_ = &field;
  // A spot right of centre that the routing gives to the field itself.
  look_anchor_ = [&] {
    for (const float fx : {0.7f, 0.6f, 0.8f, 0.5f, 0.4f}) {
      for (const float fy : {0.5f, 0.6f, 0.4f, 0.7f, 0.3f}) {
        const Vec2 p = field_.min + field_.size() * Vec2(fx, fy);
        if (router.widget_at(p) == &field) return p;
      }
    }
    return field_.center();
  }();
  look_at_ = look_anchor_;
  // Only differences between look positions are used later, so the move's coordinates need not
  // match the window's.
  look_last_ = look;
  driver_.finger(SDL_FINGERDOWN, look_id_, look_at_);
  if (stick != nullptr && thumb) {
    const auto rect = platform::screen_rect(*stick, router.screen_size());
    stick_centre_ = rect ? rect->center() : Vec2(0, 0);
    if (const auto* s = stick->get_component<platform::OnScreenStick>()) stick_reach_ = s->radius;
    thumb_window_ = stick_centre_;
    driver_.finger(SDL_FINGERDOWN, 100, thumb_window_);
    thumb_down_ = true;
  }
}

Vec2 SdlFingers::thumb_at(Vec2 thumb) const {
  Vec2 push = thumb - app::scenario_detail::thumb_rest();
  const float length = glm::length(push);
  // Past the rim is full deflection; a little past it is enough and stays on the screen.
  if (length > stick_reach_ * 1.2f) push *= stick_reach_ * 1.2f / length;
  return stick_centre_ + push;
}

void SdlFingers::move(Vec2 look, std::optional<Vec2> thumb) {
  const Vec2 delta = look - look_last_;
  look_last_ = look;
  const Vec2 next = look_at_ + delta;
  const platform::ScreenRect inner{field_.min + field_.size() * 0.1f, field_.max - field_.size() * 0.1f};
  if (!inner.contains(next) || driver_.world().pointers().widget_at(next) != field_object_) {
    // A finger at the edge lifts and comes down again where it began.
    driver_.finger(SDL_FINGERUP, look_id_, look_at_);
    // Lift and press may be handled in the same frame, so the new touch gets its own id. The step
    // is then dragged from the anchor, so this part of the turn isn't lost.
    ++look_id_;
    look_at_ = look_anchor_;
    driver_.finger(SDL_FINGERDOWN, look_id_, look_at_);
    look_at_ += delta;
  } else {
    look_at_ = next;
  }
  driver_.finger(SDL_FINGERMOTION, look_id_, look_at_);
  // Without a thumb position the thumb stays down where it was.
  if (thumb && thumb_down_) {
    thumb_window_ = thumb_at(*thumb);
    driver_.finger(SDL_FINGERMOTION, 100, thumb_window_);
  }
}

void SdlFingers::up() {
  driver_.finger(SDL_FINGERUP, look_id_, look_at_);
  if (thumb_down_) driver_.finger(SDL_FINGERUP, 100, thumb_window_);
  thumb_down_ = false;
  // Lets the client handle the releases before the caller goes on.
  driver_.frame();
}

std::string keep_for_failure(const client::Screenshot& shot, const std::string& name) {
  const std::filesystem::path file = std::filesystem::current_path() / (name + ".png");
  std::string error;
  // The error is returned as text, so it lands in the failing check's message.
  if (!shot.save_png(file, &error)) return error;
  return "screenshot kept at " + file.string();
}

void keep_for_docs(const client::Screenshot& shot, const std::string& name) {
  const char* dir = std::getenv("HAUNTED_SCREENSHOT_DIR");
  if (dir == nullptr || *dir == '\0') return;
  std::string error;
  // A failed save is not reported: these pictures don't affect a test's result.
  shot.save_png(std::filesystem::path(dir) / (name + ".png"), &error);
}

}  // namespace window_test
