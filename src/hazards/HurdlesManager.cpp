/*
 * Drives the level's moving hazards in two ways. The start step hands looping ping-pong tweens to
 * the tween service, which carries them on without further calls from here. The frame step adds
 * the endless spins by turning local rotations a little each time. Where a hazard has both, the
 * two act on different objects or different properties, so neither overwrites the other.
 */
#include "hazards/HurdlesManager.h"

#include "platform/services.h"
#include "platform/transform.h"
#include "platform/tweens.h"

namespace game {

using platform::Ease;
using platform::GameObject;

namespace {

constexpr platform::Vec3 up{0, 1, 0};
constexpr platform::Vec3 back{0, 0, -1};

// Multiplying on the right turns the object about its own axis, whatever way it already faces.
// Normalizing keeps rounding errors from building up over thousands of small turns.
void turn_about_own(GameObject& o, platform::Vec3 axis, float degrees) {
  platform::Transform& t = o.transform();
  t.set_local_rotation(glm::normalize(t.local_rotation() * platform::angle_axis(degrees, axis)));
}

}  // namespace

// The tweens go in this order, each to its own loop: a hazard that carries a
// slide and a turn gets both. Where a speed is set the duration given is only
// a placeholder, since the speed decides it once the tween reads its start.
void HurdlesManager::on_start() {
  platform::TweenService& tw = platform::tweens();
  // The scene has to fill every hurdle field, since each one is dereferenced in this method.
  tw.move_local_y(*hurdle01, -0.2f, 1.0f).set_speed(5.0f).set_ease(Ease::in_out_exponential).set_loop_ping_pong();
  tw.move_local_z(*hurdle02_1, 0.3f, 1.0f).set_speed(0.5f).set_ease(Ease::in_out_exponential).set_loop_ping_pong();
  tw.move_local_z(*hurdle02_2, -0.5f, 1.0f).set_speed(0.5f).set_ease(Ease::in_out_exponential).set_loop_ping_pong();
  tw.rotate_around(*hurdle02_1, up, 360.0f, 5.0f).set_loop_ping_pong();
  tw.rotate_around(*hurdle08, up, 360.0f, 5.0f).set_loop_ping_pong();
  tw.rotate_around(*hurdle02_2, up, 360.0f, 5.0f).set_loop_ping_pong();
  tw.move_local_y(*hurdle03, 5.0f, 1.0f).set_speed(5.0f).set_ease(Ease::in_out_exponential).set_loop_ping_pong();
  // At 0.1 units per second, a start 0.5 below the target would take 5 seconds each way.
  tw.move_local_y(*hurdle04, 0.725f, 0.1f).set_speed(0.1f).set_ease(Ease::in_out_exponential).set_loop_ping_pong();
  // A single turn at start, about 4 degrees for a 0.02 second frame; the lasting spin comes from
  // the frame step.
  turn_about_own(hurdle05->child(0), platform::axis::right, 200.0f * platform::clock().delta_time());
  // The swing turns the parent while the spin turns child 0, so the blade spins within the swing.
  // The next hazard swings the opposite way, 90 against -90.
  tw.rotate_around(*hurdle05, back, -90.0f, 5.0f).set_loop_ping_pong();
  tw.rotate_around(*hurdle05_02, back, 90.0f, 5.0f).set_loop_ping_pong();
  tw.rotate_around(*hurdle06, up, -80.0f, 5.0f).set_ease(Ease::in_out_back).set_loop_ping_pong();
  tw.rotate_around(*hurdle06_1, up, -80.0f, 5.0f).set_ease(Ease::in_out_back).set_loop_ping_pong();
  tw.move_local_y(*hurdle07, 3.0f, 1.0f).set_speed(2.0f).set_ease(Ease::in_out_exponential).set_loop_ping_pong();
}

void HurdlesManager::on_frame() {
  // Scaling by the frame time keeps the rate independent of the frame rate: a 0.02 second frame
  // gives 6 degrees.
  const float step = spin_rate * platform::clock().delta_time();
  turn_about_own(hurdle05->child(0), platform::axis::right, step);
  turn_about_own(hurdle05_02->child(0), platform::axis::right, step);
  // This one spins itself, not a child; its tween changes only its local height, so the rotation
  // is free.
  turn_about_own(*hurdle07, platform::axis::forward, step);
}

void HurdlesManager::describe(platform::ClassBuilder<HurdlesManager>& c) {
  c.summary("Sets the level's moving hazards going: their tweens and blade spins");
  c.field("hurdle01", &HurdlesManager::hurdle01)
      .field("hurdle02_1", &HurdlesManager::hurdle02_1)
      .field("hurdle02_2", &HurdlesManager::hurdle02_2)
      .field("hurdle03", &HurdlesManager::hurdle03)
      .field("hurdle04", &HurdlesManager::hurdle04)
      .field("hurdle05", &HurdlesManager::hurdle05)
      .field("hurdle05_02", &HurdlesManager::hurdle05_02)
      .field("hurdle06", &HurdlesManager::hurdle06)
      .field("hurdle06_1", &HurdlesManager::hurdle06_1)
      .field("hurdle07", &HurdlesManager::hurdle07)
      .field("door1", &HurdlesManager::door1)
      .field("hurdle08", &HurdlesManager::hurdle08);
}

}  // namespace game
