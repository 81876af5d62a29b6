#pragma once
// The scenario steps that play like a person: turning the view by dragging a
// finger on the touch field, and walking with a thumb on the on-screen stick.
// They only move fingers; what the game does with them is the game's.

#include <optional>
#include <string>

#include "app/scenario_model.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace runtime {
class World;
}

namespace app::scenario_detail {

/// The two fingers a move plays with and the frames it waits: the look
/// finger on the touch field and, walking, the thumb on the stick. Positions
/// are where the fingers would be on a screen of any size (the look finger
/// starts at look_start(), the thumb at thumb_rest(), a full push is
/// full_push() pixels up from it); a driver may place them on its own screen
/// as long as it keeps their movements.
class MoveFingers {
 public:
  virtual ~MoveFingers() = default;
  /// Both fingers go down (no thumb when `thumb` is empty).
  virtual void down(platform::GameObject& field, platform::GameObject* stick, platform::Vec2 look,
                    std::optional<platform::Vec2> thumb) = 0;
  /// The fingers are now here.
  virtual void move(platform::Vec2 look, std::optional<platform::Vec2> thumb) = 0;
  /// Both lift.
  virtual void up() = 0;
  /// One frame of the world.
  virtual void step() = 0;
};

platform::Vec2 look_start();
platform::Vec2 thumb_rest();
float full_push();

/// A look_at, look_up or walk_to step as a series of moves, each the fingers'
/// next positions from the view as it is (perform_move plays them, and so
/// can a driver whose frames run elsewhere, as in a browser): after each
/// move the world runs frames_per_move() frames, then next() again.
class MoveSteering {
 public:
  enum class State { moving, done, failed };
  MoveSteering(runtime::World& world, const Step& step);

  /// False, with error(), when the step's objects cannot be resolved.
  bool ready() const { return field_ != nullptr; }
  platform::GameObject* field() const { return field_; }
  platform::GameObject* stick() const { return stick_; }
  bool walking() const { return walking_; }
  /// The next move: moving (fingers at look() and thumb()), or the end.
  State next();
  platform::Vec2 look() const { return look_; }
  platform::Vec2 thumb() const { return thumb_; }
  const std::string& error() const { return error_; }
  static int frames_per_move();

 private:
  runtime::World& world_;
  const Step& step_;
  bool walking_;
  bool upward_;
  platform::GameObject* view_ = nullptr;
  platform::GameObject* field_ = nullptr;
  platform::GameObject* stick_ = nullptr;
  platform::Ref<platform::GameObject> target_;
  platform::Ref<platform::GameObject> view_ref_;
  double end_ = 0;
  platform::Vec2 look_;
  platform::Vec2 thumb_;
  bool moved_ = false;
  platform::Vec2 last_drag_{0, 0};
  platform::Vec2 last_{0, 0};  // the view's yaw and pitch before the last move
  float yaw_degrees_per_pixel_ = 0;
  float pitch_degrees_per_pixel_ = 0;
  std::string error_;
};

/// Carries out a look_at or walk_to step, frame by frame, until the view faces
/// the target (look_at) or stands within the radius of it (walk_to). False
/// with `error` set when an object cannot be resolved or time runs out. The
/// runner's fingers are queued on the widgets themselves.
bool perform_move(runtime::World& world, const Step& step, std::string& error);
/// The same with `fingers` playing it.
bool perform_move(runtime::World& world, const Step& step, MoveFingers& fingers, std::string& error);

}  // namespace app::scenario_detail
