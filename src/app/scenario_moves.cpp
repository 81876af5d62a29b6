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
  void learn(float pixels, float turned) {
    if (std::abs(pixels) >= 1.0f && std::abs(turned) > 1e-3f) degrees_per_pixel = turned / pixels;
  }
};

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

// Where the fingers are during a move; they go up when it ends, however it ends.
class Hands {
 public:
  Hands(MoveFingers& fingers, platform::GameObject& field, platform::GameObject* stick)
      : fingers_(fingers), look_(kLookStart), thumb_(kStickRest), walking_(stick != nullptr) {
    fingers_.down(field, stick, look_, walking_ ? std::optional<Vec2>(thumb_) : std::nullopt);
  }
  Hands(const Hands&) = delete;
  Hands& operator=(const Hands&) = delete;
  ~Hands() { fingers_.up(); }

  void drag(Vec2 by) { look_ += by; }
  void push(float forward) { thumb_ = kStickRest + Vec2(0, forward * kFullStick); }
  void publish() { fingers_.move(look_, walking_ ? std::optional<Vec2>(thumb_) : std::nullopt); }

 private:
  MoveFingers& fingers_;
  Vec2 look_;
  Vec2 thumb_;
  bool walking_;
};

}  // namespace

Vec2 look_start() { return kLookStart; }
Vec2 thumb_rest() { return kStickRest; }
float full_push() { return kFullStick; }

bool perform_move(runtime::World& world, const Step& step, std::string& error) {
  QueuedFingers fingers(world);
  return perform_move(world, step, fingers, error);
}

bool perform_move(runtime::World& world, const Step& step, MoveFingers& driver, std::string& error) {
  const bool walking = step.is("walk_to");
  const bool upward = step.is("look_up");  // a pitch, no target
  platform::GameObject* target = upward ? nullptr : resolve(world, *step.object, error);
  platform::GameObject* view = (target != nullptr || upward) ? resolve(world, step.view, error) : nullptr;
  platform::GameObject* field = view != nullptr ? resolve(world, step.touch_field, error) : nullptr;
  platform::GameObject* stick = nullptr;
  if (field != nullptr && walking) stick = resolve(world, step.stick, error);
  if (field == nullptr || (walking && stick == nullptr)) return false;

  // References: the game may destroy what the step looks at.
  const platform::Ref<platform::GameObject> target_ref(target);
  const platform::Ref<platform::GameObject> view_ref(view);
  const Walker walker(*view);
  Hands fingers(driver, *field, stick);
  driver.step();  // the pointers go down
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
    Angles want = upward ? Angles{have.yaw, step.pitch} : angles_of(to);
    const float away = std::hypot(to.x, to.z);
    if (walking && walker.known() && away > step.radius) want.yaw = WayAhead(world, walker, *target_ref).heading();
    const float yaw_error = wrap180(want.yaw - have.yaw);
    const float pitch_error = want.pitch - have.pitch;
    const bool there = walking ? away <= step.radius
                               : std::abs(yaw_error) <= step.tolerance && std::abs(pitch_error) <= step.tolerance;
    if (there) return true;
    if (world.clock().unscaled_time() >= end - 1e-9) {
      char buffer[160];
      std::snprintf(buffer, sizeof buffer,
                    "not reached within %g s: %.2f units away, %.1f degrees off to the side, %.1f up or down",
                    step.seconds, away, yaw_error, pitch_error);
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
    for (int frame = 0; frame < kFramesPerMove; ++frame) driver.step();
    const Angles after = angles_of(view_ref ? view_ref->transform().forward() : eye.forward());
    yaw_response.learn(dx, wrap180(after.yaw - have.yaw));
    pitch_response.learn(dy, after.pitch - have.pitch);
  }
}

}  // namespace app::scenario_detail
