#pragma once
// The scenario steps that play like a person: turning the view by dragging a
// finger on the touch field, and walking with a thumb on the on-screen stick.
// They only move fingers; what the game does with them is the game's.

#include <optional>
#include <string>

#include "app/scenario_model.h"
#include "platform/math.h"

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

/// Carries out a look_at or walk_to step, frame by frame, until the view faces
/// the target (look_at) or stands within the radius of it (walk_to). False
/// with `error` set when an object cannot be resolved or time runs out. The
/// runner's fingers are queued on the widgets themselves.
bool perform_move(runtime::World& world, const Step& step, std::string& error);
/// The same with `fingers` playing it.
bool perform_move(runtime::World& world, const Step& step, MoveFingers& fingers, std::string& error);

}  // namespace app::scenario_detail
