#include "app/scenario_moves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <limits>
#include <optional>
#include <vector>

#include "app/scenario_lookup.h"
#include "platform/colliders.h"
#include "platform/game_object.h"
#include "platform/physics.h"
#include "platform/rigidbody.h"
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
constexpr float kLookAhead = 12.5f;  // units of the way ahead the walker keeps clear
constexpr float kSweepWidth = 0.9f;  // of the body's radius: a sweep that does not start in a wall it touches
constexpr float kSideStep = 10.0f;   // degrees between the headings it tries around an obstacle
constexpr int kSideSteps = 8;        // on each side: up to 80 degrees off the target
constexpr float kDetourLegs[] = {2.5f, 5.0f, 7.5f, 10.0f};  // units off to the side before heading for the target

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
};

float learnt(float pixels, float turned, float before) {
  return std::abs(pixels) >= 1.0f && std::abs(turned) > 1e-3f ? turned / pixels : before;
}

// The body that walks under the view: the first rigid body at or above it,
// with the capsule that gives its width (held weakly: the game may destroy it).
struct Walker {
  platform::Ref<platform::Rigidbody> body;
  platform::Ref<platform::CapsuleCollider> capsule;

  explicit Walker(const platform::GameObject& view)
      : body(view.get_component_in_parent<platform::Rigidbody>()),
        capsule(body ? body->game_object().get_component<platform::CapsuleCollider>() : nullptr) {}

  bool known() const { return body && capsule; }
  Vec3 centre() const {
    const platform::Transform& t = capsule->game_object().transform();
    return t.position() + platform::rotate(t.rotation(), capsule->center);
  }
};

Vec3 along(float yaw) { return {std::sin(glm::radians(yaw)), 0.0f, std::cos(glm::radians(yaw))}; }

bool is_or_holds(const platform::GameObject* object, const platform::GameObject& part) {
  for (const platform::GameObject* o = &part; o != nullptr; o = o->parent())
    if (o == object) return true;
  return false;
}

// Where a walker heads for its target. A person looks where they go: when
// the body, swept straight at the target, would meet something solid first
// (a doorway's jamb, a wall's end, furniture), they take a short way round:
// a few steps off to one side, then straight at the target from there. Of the
// detours whose two legs are both clear, the shortest is taken; with none,
// the walker heads straight on. Pressing into an edge head-on, the body's
// friction would hold it there for good.
class WayAhead {
 public:
  WayAhead(runtime::World& world, const Walker& walker, const platform::GameObject& target)
      : world_(world), walker_(walker), target_(target) {}

  /// The heading (degrees about up) to walk along now.
  float heading() const {
    const Vec3 from = walker_.centre();
    const Vec3 goal = level_with(target_.transform().position(), from);
    const float straight = yaw_to(from, goal);
    if (clear(from, goal)) return straight;
    float best = straight;
    float shortest = std::numeric_limits<float>::infinity();
    for (int step = 1; step <= kSideSteps; ++step) {
      for (const float side : {1.0f, -1.0f}) {
        const float heading = straight + side * kSideStep * static_cast<float>(step);
        for (const float leg : kDetourLegs) {
          const Vec3 turn = from + along(heading) * leg;
          if (!clear(from, turn)) break;  // a longer leg meets the same obstacle
          const float length = leg + glm::length(goal - turn);
          if (length < shortest && clear(turn, goal)) {
            shortest = length;
            best = heading;
          }
        }
      }
    }
    return best;
  }

 private:
  static Vec3 level_with(Vec3 p, Vec3 height) { return {p.x, height.y, p.z}; }
  static float yaw_to(Vec3 from, Vec3 to) { return glm::degrees(std::atan2(to.x - from.x, to.z - from.z)); }

  // Whether the body can go from `a` to `b` (or the first kLookAhead metres
  // of the way) meeting nothing solid but the target.
  bool clear(Vec3 a, Vec3 b) const {
    const float length = std::min(glm::length(b - a), kLookAhead);
    if (length < 1e-3f) return true;
    platform::RaycastHit hit;
    // A little thinner than the body, so a sweep beside a wall the body
    // touches does not start inside it.
    const float width = walker_.capsule->radius * kSweepWidth;
    if (!world_.physics().sphere_cast(a, width, b - a, length, &hit, platform::LayerMask::default_raycast(),
                                      walker_.body.get(), platform::TriggerHits::ignore))
      return true;
    return is_or_holds(&target_, *hit.object) || is_or_holds(hit.object, target_);
  }

  runtime::World& world_;
  const Walker& walker_;
  const platform::GameObject& target_;
};

// The runner's fingers: pointer events queued on the widgets, the touch list set.
class QueuedFingers final : public MoveFingers {
 public:
  explicit QueuedFingers(runtime::World& world) : world_(world) {}

  void down(platform::GameObject& field, platform::GameObject* stick, Vec2 look, std::optional<Vec2> thumb) override {
    field_ = &field;
    stick_ = stick;
    look_ = look;
    thumb_ = thumb.value_or(kStickRest);
    world_.queue_pointer_down(*field_, {kLookFinger, look_});
    if (stick_ != nullptr) world_.queue_pointer_down(*stick_, {kStickFinger, thumb_});
    publish();
  }
  void move(Vec2 look, std::optional<Vec2> thumb) override {
    look_ = look;
    if (thumb) thumb_ = *thumb;
    publish();
  }
  void up() override {
    // Lift both: the widgets see their pointers go up and the fingers leave the screen.
    world_.queue_pointer_up(*field_, {kLookFinger, look_});
    if (stick_ != nullptr) world_.queue_pointer_up(*stick_, {kStickFinger, thumb_});
    world_.input().set_touches({});
    world_.step();
  }
  void step() override { world_.step(); }

 private:
  void publish() {
    std::vector<platform::Touch> touches;
    if (stick_ != nullptr) touches.push_back({kStickFinger, thumb_});
    touches.push_back({kLookFinger, look_});
    world_.input().set_touches(std::move(touches));
  }

  runtime::World& world_;
  platform::GameObject* field_ = nullptr;
  platform::GameObject* stick_ = nullptr;
  Vec2 look_{0, 0};
  Vec2 thumb_{0, 0};
};

// The fingers go down as a move begins and up when it ends, however it ends.
class Hands {
 public:
  Hands(MoveFingers& fingers, platform::GameObject& field, platform::GameObject* stick) : fingers_(fingers) {
    fingers_.down(field, stick, kLookStart, stick != nullptr ? std::optional<Vec2>(kStickRest) : std::nullopt);
  }
  Hands(const Hands&) = delete;
  Hands& operator=(const Hands&) = delete;
  ~Hands() { fingers_.up(); }

 private:
  MoveFingers& fingers_;
};

}  // namespace

Vec2 look_start() { return kLookStart; }
Vec2 thumb_rest() { return kStickRest; }
float full_push() { return kFullStick; }

bool perform_move(runtime::World& world, const Step& step, std::string& error) {
  QueuedFingers fingers(world);
  return perform_move(world, step, fingers, error);
}

MoveSteering::MoveSteering(runtime::World& world, const Step& step)
    : world_(world),
      step_(step),
      walking_(step.is("walk_to")),
      upward_(step.is("look_up")),
      look_(kLookStart),
      thumb_(kStickRest) {
  platform::GameObject* target = upward_ ? nullptr : resolve(world, *step.object, error_);
  view_ = (target != nullptr || upward_) ? resolve(world, step.view, error_) : nullptr;
  field_ = view_ != nullptr ? resolve(world, step.touch_field, error_) : nullptr;
  if (field_ != nullptr && walking_) stick_ = resolve(world, step.stick, error_);
  if (field_ == nullptr || (walking_ && stick_ == nullptr)) {
    field_ = nullptr;
    return;
  }
  // References: the game may destroy what the step looks at.
  target_ = platform::Ref<platform::GameObject>(target);
  view_ref_ = platform::Ref<platform::GameObject>(view_);
  end_ = world.clock().unscaled_time() + step.seconds;
}

MoveSteering::State MoveSteering::next() {
  if (field_ == nullptr) return State::failed;
  if ((!upward_ && !target_) || !view_ref_) {
    error_ = "the target or the view is gone";
    return State::failed;
  }
  const platform::Transform& eye = view_ref_->transform();
  const Angles have = angles_of(eye.forward());
  // What the last move's drag turned the view by, now that it has surely happened.
  if (moved_) {
    yaw_degrees_per_pixel_ = learnt(last_drag_.x, wrap180(have.yaw - last_.x), yaw_degrees_per_pixel_);
    pitch_degrees_per_pixel_ = learnt(last_drag_.y, have.pitch - last_.y, pitch_degrees_per_pixel_);
  }
  const Vec3 to = upward_ ? eye.forward() : target_->transform().position() - eye.position();
  Angles want = upward_ ? Angles{have.yaw, step_.pitch} : angles_of(to);
  const float away = std::hypot(to.x, to.z);
  const Walker walker(*view_ref_);
  if (walking_ && walker.known() && away > step_.radius) want.yaw = WayAhead(world_, walker, *target_).heading();
  const float yaw_error = wrap180(want.yaw - have.yaw);
  const float pitch_error = want.pitch - have.pitch;
  const bool there = walking_ ? away <= step_.radius
                              : std::abs(yaw_error) <= step_.tolerance && std::abs(pitch_error) <= step_.tolerance;
  if (there) return State::done;
  if (world_.clock().unscaled_time() >= end_ - 1e-9) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer,
                  "not reached within %g s: %.2f units away, %.1f degrees off to the side, %.1f up or down",
                  step_.seconds, away, yaw_error, pitch_error);
    error_ = buffer;
    return State::failed;
  }
  const float dx = Response{yaw_degrees_per_pixel_}.pixels_for(yaw_error);
  // Walking looks at the horizon; looking aims the pitch as well.
  const float dy = Response{pitch_degrees_per_pixel_}.pixels_for(walking_ ? -have.pitch : pitch_error);
  look_ += Vec2(dx, dy);
  if (walking_) thumb_ = kStickRest + Vec2(0, (std::abs(yaw_error) < kWalkWhileOff ? 1.0f : 0.0f) * kFullStick);
  moved_ = true;
  last_drag_ = {dx, dy};
  last_ = {have.yaw, have.pitch};
  return State::moving;
}

int MoveSteering::frames_per_move() { return kFramesPerMove; }

bool perform_move(runtime::World& world, const Step& step, MoveFingers& driver, std::string& error) {
  MoveSteering steering(world, step);
  if (!steering.ready()) {
    error = steering.error();
    return false;
  }
  Hands fingers(driver, *steering.field(), steering.stick());
  driver.step();  // the pointers go down
  while (true) {
    switch (steering.next()) {
      case MoveSteering::State::done:
        return true;
      case MoveSteering::State::failed:
        error = steering.error();
        return false;
      case MoveSteering::State::moving:
        break;
    }
    driver.move(steering.look(), steering.walking() ? std::optional<Vec2>(steering.thumb()) : std::nullopt);
    // Three frames per move, the finger still after the first: the touch
    // field, the bridge and the look run in the scene's order, so the look
    // may take the delta up to two frames late; the turn is measured once it
    // has surely happened.
    for (int frame = 0; frame < kFramesPerMove; ++frame) driver.step();
  }
}

}  // namespace app::scenario_detail
