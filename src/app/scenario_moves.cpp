#include "app/scenario_moves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <vector>

#include "app/scenario_lookup.h"
#include "platform/game_object.h"
#include "runtime/world.h"

namespace app::scenario_detail {

namespace {

using platform::Vec2;
using platform::Vec3;

// The fingers of a person holding the phone in landscape: the left thumb on
// the stick, the right finger on the touch field. Screen pixels, y up.
constexpr int kStickFinger = 0;
constexpr int kLookFinger = 1;
constexpr Vec2 kStickRest{160, 200};
constexpr Vec2 kLookStart{1400, 500};
constexpr float kFullStick = 1000.0f;   // past any stick's rim: full deflection
constexpr float kMaxDrag = 120.0f;      // pixels a finger moves in one frame at most
constexpr float kWalkWhileOff = 25.0f;  // degrees off the target beyond which the walker stops to turn
constexpr int kFramesPerMove = 3;

float wrap180(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees - 180.0f;
}

struct Angles {
  float yaw;    // degrees about up, 0 along +z
  float pitch;  // degrees above the horizon
};

Angles angles_of(Vec3 d) {
  const float flat = std::hypot(d.x, d.z);
  return {glm::degrees(std::atan2(d.x, d.z)), glm::degrees(std::atan2(d.y, flat))};
}

// How many degrees of turn a pixel of drag gives, learnt from what the last
// drag did: the step knows nothing of the game's sensitivities.
struct Response {
  float degrees_per_pixel = 0.0f;  // 0: not learnt yet

  float pixels_for(float error) const {
    if (degrees_per_pixel == 0.0f) return std::clamp(error, -8.0f, 8.0f);
    return std::clamp(0.8f * error / degrees_per_pixel, -kMaxDrag, kMaxDrag);
  }
  void learn(float pixels, float turned) {
    if (std::abs(pixels) >= 1.0f && std::abs(turned) > 1e-3f) degrees_per_pixel = turned / pixels;
  }
};

class Fingers {
 public:
  Fingers(runtime::World& world, platform::GameObject& field, platform::GameObject* stick)
      : world_(world), field_(&field), stick_(stick), look_(kLookStart), thumb_(kStickRest) {
    world_.queue_pointer_down(*field_, {kLookFinger, look_});
    if (stick_ != nullptr) world_.queue_pointer_down(*stick_, {kStickFinger, thumb_});
    publish();
  }
  Fingers(const Fingers&) = delete;
  Fingers& operator=(const Fingers&) = delete;
  ~Fingers() {
    // Lift both: the widgets see their pointers go up and the fingers leave the screen.
    world_.queue_pointer_up(*field_, {kLookFinger, look_});
    if (stick_ != nullptr) world_.queue_pointer_up(*stick_, {kStickFinger, thumb_});
    world_.input().set_touches({});
    world_.step();
  }

  void drag(Vec2 by) { look_ += by; }
  void push(float forward) { thumb_ = kStickRest + Vec2(0, forward * kFullStick); }
  void publish() {
    std::vector<platform::Touch> touches;
    if (stick_ != nullptr) touches.push_back({kStickFinger, thumb_});
    touches.push_back({kLookFinger, look_});
    world_.input().set_touches(std::move(touches));
  }

 private:
  runtime::World& world_;
  platform::GameObject* field_;
  platform::GameObject* stick_;
  Vec2 look_;
  Vec2 thumb_;
};

}  // namespace

bool perform_move(runtime::World& world, const Step& step, std::string& error) {
  const bool walking = step.kind == Step::Kind::walk_to;
  const bool upward = step.kind == Step::Kind::look_up;  // a pitch, no target
  platform::GameObject* target = upward ? nullptr : resolve(world, *step.object, error);
  platform::GameObject* view = (target != nullptr || upward) ? resolve(world, step.view, error) : nullptr;
  platform::GameObject* field = view != nullptr ? resolve(world, step.touch_field, error) : nullptr;
  platform::GameObject* stick = nullptr;
  if (field != nullptr && walking) stick = resolve(world, step.stick, error);
  if (field == nullptr || (walking && stick == nullptr)) return false;

  // References: the game may destroy what the step looks at.
  const platform::Ref<platform::GameObject> target_ref(target);
  const platform::Ref<platform::GameObject> view_ref(view);
  Fingers fingers(world, *field, stick);
  world.step();  // the pointers go down
  Response yaw_response;
  Response pitch_response;
  const double end = world.clock().unscaled_time() + step.seconds;
  while (true) {
    if ((!upward && !target_ref) || !view_ref) {
      error = "the target or the view is gone";
      return false;
    }
    const platform::Transform& eye = view_ref->transform();
    const Angles have = angles_of(eye.forward());
    const Vec3 to = upward ? eye.forward() : target_ref->transform().position() - eye.position();
    const Angles want = upward ? Angles{have.yaw, step.pitch} : angles_of(to);
    const float yaw_error = wrap180(want.yaw - have.yaw);
    const float pitch_error = want.pitch - have.pitch;
    const bool there = walking ? std::hypot(to.x, to.z) <= step.radius
                               : std::abs(yaw_error) <= step.tolerance && std::abs(pitch_error) <= step.tolerance;
    if (there) return true;
    if (world.clock().unscaled_time() >= end - 1e-9) {
      char buffer[160];
      std::snprintf(buffer, sizeof buffer,
                    "not reached within %g s: %.2f units away, %.1f degrees off to the side, %.1f up or down",
                    step.seconds, std::hypot(to.x, to.z), yaw_error, pitch_error);
      error = buffer;
      return false;
    }
    const float dx = yaw_response.pixels_for(yaw_error);
    // Walking looks at the horizon; looking aims the pitch as well.
    const float dy = pitch_response.pixels_for(walking ? -have.pitch : pitch_error);
    fingers.drag({dx, dy});
    if (walking) fingers.push(std::abs(yaw_error) < kWalkWhileOff ? 1.0f : 0.0f);
    fingers.publish();
    // Three frames per move, the finger still after the first: the touch
    // field, the bridge and the look run in the scene's order, so the look
    // may take the delta up to two frames late; the turn is measured once it
    // has surely happened.
    for (int frame = 0; frame < kFramesPerMove; ++frame) world.step();
    const Angles after = angles_of(view_ref ? view_ref->transform().forward() : eye.forward());
    yaw_response.learn(dx, wrap180(after.yaw - have.yaw));
    pitch_response.learn(dy, after.pitch - have.pitch);
  }
}

}  // namespace app::scenario_detail
