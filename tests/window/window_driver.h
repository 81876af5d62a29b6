#pragma once
// Plays haunted-play in its window through window-system input only: every
// touch is an SDL finger event pushed onto SDL's queue, found by the client's
// input layer like a phone's. The driver reads the world to know where things
// are and when to go on, and never calls the game.

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/scenario_moves.h"
#include "client/desktop/client_app.h"
#include "client/render/screenshot.h"
#include "platform/math.h"
#include "platform/rect_transform.h"

namespace window_test {

inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 720;

class WindowDriver {
 public:
  /// A client on a fresh in-memory store seeded with `preferences`, at `scene`.
  WindowDriver(std::string scene, std::vector<std::pair<std::string, int>> preferences);

  client::ClientApp& app() { return *app_; }
  runtime::World& world() { return app_->world(); }

  /// One frame of the client (its events, the world's step, the drawing).
  void frame();
  void frames(int n);
  /// Frames until `done`; false after `seconds` of game time.
  bool until(const std::function<bool()>& done, double seconds);

  /// The laid-out rectangle of the object at `path`, or none.
  std::optional<platform::ScreenRect> rect_of(const std::string& path);
  bool shown(const std::string& path);
  /// A finger taps the object's rectangle at its centre: down, a frame, up, a frame.
  bool tap(const std::string& path);

  void finger(Uint32 type, SDL_FingerID id, platform::Vec2 at);

  /// The next frame's picture.
  client::Screenshot screenshot();

 private:
  std::unique_ptr<client::ClientApp> app_;
};

/// A move's two fingers as pushed SDL finger events: the look finger on a
/// spot of the touch field no other widget covers, the thumb on the stick,
/// moved as the move moves them (the thumb's push kept within the window; the
/// look finger lifted and put back down where it started when a drag would
/// leave the field, as a person's finger does).
class SdlFingers final : public app::scenario_detail::MoveFingers {
 public:
  explicit SdlFingers(WindowDriver& driver) : driver_(driver) {}
  void down(platform::GameObject& field, platform::GameObject* stick, platform::Vec2 look,
            std::optional<platform::Vec2> thumb) override;
  void move(platform::Vec2 look, std::optional<platform::Vec2> thumb) override;
  void up() override;
  void step() override { driver_.frame(); }

 private:
  platform::Vec2 thumb_at(platform::Vec2 thumb) const;

  WindowDriver& driver_;
  platform::ScreenRect field_;
  const platform::GameObject* field_object_ = nullptr;
  platform::Vec2 look_anchor_{0, 0};
  platform::Vec2 look_at_{0, 0};    // on the window
  platform::Vec2 look_last_{0, 0};  // the move's own coordinates
  SDL_FingerID look_id_ = 101;
  bool thumb_down_ = false;
  platform::Vec2 stick_centre_{0, 0};
  float stick_reach_ = 100.0f;
  platform::Vec2 thumb_window_{0, 0};
};

/// Saves `shot` as `<name>.png` beside the test's output (the working
/// directory) and says where; for a failing check.
std::string keep_for_failure(const client::Screenshot& shot, const std::string& name);
/// Saves `shot` into $HAUNTED_SCREENSHOT_DIR as `<name>.png` when it is set (the README's pictures).
void keep_for_docs(const client::Screenshot& shot, const std::string& name);

}  // namespace window_test
