// The touch field's delta and the look it drives: yaw on the body, pitch on
// the camera, the clamp, smoothing, the stored sensitivity and the cursor.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/game_components.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "player/FixedButton.h"
#include "player/FixedTouchField.h"
#include "player/MouseLook.h"
#include "support/world_fixture.h"

namespace {

using platform::PointerEvent;
using platform::Touch;
using platform::Vec2;
using platform::Vec3;

// One object carries both components, so the same queued pointer events can drive the touch field
// and the button.
constexpr const char* kFieldScene = R"({"format": 1, "objects": [
  {"name": "Field", "components": [{"class": "FixedTouchField"}, {"class": "FixedButton"}]}]})";

// The pointer events and the touch list are two separate inputs: a test sets where the fingers
// are, queues the down or up event, then calls frame(), which runs one world step and returns that
// frame's delta. The step in the constructor comes before any event is queued.
class TouchField : public ::testing::Test {
 protected:
  TouchField() {
    app::register_all_components();
    f.open(kFieldScene);
    f.world().step();
  }
  game::FixedTouchField& field() { return f.component<game::FixedTouchField>("Field"); }
  void down(int id, Vec2 at) { f.world().queue_pointer_down(f.object("Field"), PointerEvent{id, at}); }
  void up(int id, Vec2 at) { f.world().queue_pointer_up(f.object("Field"), PointerEvent{id, at}); }
  void touches(std::vector<Touch> list) { f.world().input().set_touches(std::move(list)); }
  Vec2 frame() {
    f.world().step();
    return field().TouchDist;
  }
  support::WorldFixture f;
};

// The pointer goes down exactly where the finger is, so neither the first frame nor the one after
// it has any distance to report.
TEST_F(TouchField, IsStillWithoutAPointerAndWhileTheFingerHoldsStill) {
  EXPECT_EQ(frame(), Vec2(0, 0));
  touches({{0, {100, 100}}});
  down(0, {100, 100});
  EXPECT_EQ(frame(), Vec2(0, 0));
  EXPECT_EQ(frame(), Vec2(0, 0));
  EXPECT_TRUE(field().Pressed);
}

// The first delta is 130 - 100 = 30 and 90 - 100 = -10, taken from the event's position. The
// second is measured from the last frame's position: 135 - 130 and 95 - 90.
TEST_F(TouchField, TheFirstFrameMeasuresFromWhereThePointerWentDown) {
  touches({{0, {130, 90}}});
  down(0, {100, 100});  // the finger moved on between the event and the frame
  EXPECT_EQ(frame(), Vec2(30, -10));
  touches({{0, {135, 95}}});
  EXPECT_EQ(frame(), Vec2(5, 5));
}

// The touch is still listed 50 pixels further on when the up event arrives, so a field that went
// on measuring in that frame would report 50.
TEST_F(TouchField, AfterThePointerGoesUpTheDeltaIsZeroEvenIfTheFingerKeptMoving) {
  touches({{0, {100, 100}}});
  down(0, {100, 100});
  frame();
  touches({{0, {150, 100}}});
  up(0, {150, 100});
  EXPECT_EQ(frame(), Vec2(0, 0));
  EXPECT_FALSE(field().Pressed);
  EXPECT_EQ(field().PointerId, 0);  // kept
}

// A negative pointer id has no entry in the touch list and follows the mouse: 14 - 10 = 4 and 7 -
// 10 = -3.
TEST_F(TouchField, AMousePointerReadsTheMousePosition) {
  f.world().input().set_mouse_position({10, 10});
  down(-1, {10, 10});
  frame();
  f.world().input().set_mouse_position({14, 7});
  EXPECT_EQ(frame(), Vec2(4, -3));
}

TEST_F(TouchField, FollowsItsFingerByIdentifierWhenAnEarlierFingerLifts) {
  // Finger 0 is the stick's thumb, finger 1 looks. When the thumb lifts the
  // look finger becomes the first (and only) touch of the list.
  touches({{0, {50, 400}}, {1, {600, 300}}});
  down(1, {600, 300});
  frame();
  // The list now has one entry, with identifier 1 at index 0. Using the identifier as an index
  // would miss it, and falling back to the mouse at the origin would give a jump of -600 in x.
  touches({{1, {610, 300}}});
  f.world().input().set_mouse_position({0, 0});  // must not be read
  EXPECT_EQ(frame(), Vec2(10, 0));
}

// Taking the remaining touch instead of the lost one would give 55 - 600 = -545, and falling back
// to the mouse would give +300. The second frame checks that no late jump follows either.
TEST_F(TouchField, AFingerThatIsGoneGivesNoMovement) {
  touches({{0, {50, 400}}, {1, {600, 300}}});
  down(1, {600, 300});
  frame();
  touches({{0, {55, 400}}});  // finger 1 is gone, the thumb stays and moves
  f.world().input().set_mouse_position({900, 900});
  EXPECT_EQ(frame(), Vec2(0, 0));
  EXPECT_EQ(frame(), Vec2(0, 0));
}

// The second down event restarts the measurement at its own position, so the change of finger
// gives 0 and not a jump of 200. Then only finger 1 counts: its 10 pixels are reported, and the 20
// of finger 0 are not. An up event from either finger clears Pressed, so the last 20 pixels of
// finger 1 give nothing.
TEST_F(TouchField, TheSecondFingerDownTakesOverAndLiftingEitherStopsTheLook) {
  touches({{0, {100, 100}}});
  down(0, {100, 100});
  frame();
  touches({{0, {100, 100}}, {1, {300, 300}}});
  down(1, {300, 300});
  EXPECT_EQ(frame(), Vec2(0, 0));
  EXPECT_EQ(field().PointerId, 1);
  touches({{0, {120, 100}}, {1, {310, 300}}});
  EXPECT_EQ(frame(), Vec2(10, 0));
  up(0, {120, 100});  // the first finger lifts; the second is still down
  touches({{1, {330, 300}}});
  EXPECT_EQ(frame(), Vec2(0, 0));
  EXPECT_FALSE(field().Pressed);
}

TEST_F(TouchField, AFixedButtonIsPressedFromDownToUp) {
  auto& button = f.component<game::FixedButton>("Field");
  down(0, {1, 1});
  f.world().step();
  EXPECT_TRUE(button.Pressed);
  up(0, {1, 1});
  f.world().step();
  EXPECT_FALSE(button.Pressed);
}

// The look --------------------------------------------------------------------

// Pitch in degrees of a camera's local rotation, up positive.
float pitch_up(const platform::Transform& camera) {
  // The horizontal length is never negative, so the result stays within -90 to 90: a camera tilted
  // 100 degrees up, past the top, reads as 80.
  const Vec3 fwd = platform::rotate(camera.local_rotation(), platform::axis::forward);
  return glm::degrees(std::atan2(fwd.y, std::hypot(fwd.x, fwd.z)));
}
float yaw(const platform::Transform& body) {
  // The angle is 0 along +z and grows toward +x.
  const Vec3 fwd = platform::rotate(body.local_rotation(), platform::axis::forward);
  return glm::degrees(std::atan2(fwd.x, fwd.z));
}

// The MouseLook here is a plain member, not a component of the scene, so no world step drives it.
// A test calls Init once with the two transforms, then step() for each look update. Frame time and
// cursor input still come from the world, so tests that need a new frame step the world
// themselves.
class Look : public ::testing::Test {
 protected:
  Look() {
    app::register_all_components();
    f.open(R"({"format": 1, "objects": [{"name": "Body", "children": [{"name": "Camera"}]}]})");
    f.world().step();
  }
  platform::Transform& body() { return f.object("Body").transform(); }
  platform::Transform& camera() { return f.object("Body/Camera").transform(); }
  void step(Vec2 axis) {
    look.LookAxis = axis;
    look.LookRotation(body(), camera());
  }
  support::WorldFixture f;
  game::MouseLook look;
};

// At 2 degrees per pixel, 10 pixels across give 20 degrees of yaw and 5 pixels up give 10 degrees
// of pitch. Each check also looks at the other axis, to show that the two do not mix.
TEST_F(Look, TurnsTheBodyByYawAndTheCameraByPitchWithNoRoll) {
  look.Init(body(), camera());
  step({10, 0});
  EXPECT_NEAR(yaw(body()), 20.0f, 1e-3);
  EXPECT_NEAR(pitch_up(camera()), 0.0f, 1e-3);
  step({0, 5});  // finger up: the camera tilts up
  EXPECT_NEAR(pitch_up(camera()), 10.0f, 1e-3);
  EXPECT_NEAR(yaw(body()), 20.0f, 1e-3);
  const Vec3 right = platform::rotate(camera().local_rotation(), platform::axis::right);
  EXPECT_NEAR(right.y, 0.0f, 1e-5);  // no roll
}

// The body is turned before Init, so the look has to start from the rotation it finds. Ten steps
// would let a small error per step add up.
TEST_F(Look, AZeroDeltaLeavesTheViewWhereItWas) {
  body().set_local_rotation(platform::euler({0, 30, 0}));
  look.Init(body(), camera());
  for (int i = 0; i < 10; ++i) step({0, 0});
  EXPECT_NEAR(yaw(body()), 30.0f, 1e-3);
  EXPECT_NEAR(pitch_up(camera()), 0.0f, 1e-3);
}

// The name becomes the suffix of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct ClampCase {
  const char* name;
  std::vector<float> drags;  // vertical pixels per step, at 2 degrees each
  float expected_pitch_up;
};

// The parameter is added in a subclass, so the tests on Look itself stay free of parameters.
class LookClamp : public Look, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(LookClamp, HoldsThePitchWithinTheLimits) {
  look.Init(body(), camera());
  for (float d : GetParam().drags) step({0, d});
  EXPECT_NEAR(pitch_up(camera()), GetParam().expected_pitch_up, 1e-2);
  // The clamp leaves w at 1 without renormalising, and x holds tan(angle / 2).
  EXPECT_FLOAT_EQ(look.m_CameraTargetRot.w, 1.0f);
  // Tilting up is a negative turn about x, hence the minus sign. At 40 degrees up x is tan(-20
  // degrees), about -0.364; at the limit of 90 it is tan(-45 degrees) = -1.
  EXPECT_NEAR(look.m_CameraTargetRot.x, std::tan(glm::radians(-GetParam().expected_pitch_up) / 2), 1e-5);
  EXPECT_FALSE(std::isnan(camera().local_rotation().w));
}

// Each entry of drags is a step of its own, so the clamp acts between them. 10 and 10 add up to 40
// degrees, 45 reaches 90 exactly, 100 asks for 200 in one step, and 45 followed by 60 asks for 120
// more from the limit.
INSTANTIATE_TEST_SUITE_P(Cases, LookClamp,
                         ::testing::Values(ClampCase{"within", {10, 10}, 40},
                                           ClampCase{"far_up_in_steps", {30, 30, 30, 30}, 90},
                                           ClampCase{"far_down_in_steps", {-30, -30, -30, -30}, -90},
                                           ClampCase{"just_at_the_limit", {45}, 90},
                                           // One step of more than a half turn used to wrap to the other limit.
                                           ClampCase{"past_a_half_turn_in_one_step", {100}, 90},
                                           ClampCase{"past_a_half_turn_from_the_limit", {45, 60}, 90},
                                           ClampCase{"down_past_a_half_turn", {-100}, -90},
                                           // Exactly a half turn divided 0 by 0.
                                           ClampCase{"exactly_a_half_turn", {90}, 90},
                                           ClampCase{"far_in_one_step", {1e6f}, 90}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Look, WithoutTheClampThePitchGoesOver) {
  look.clampVerticalRotation = false;
  look.Init(body(), camera());
  step({0, 50});  // 100 degrees up: over the top, facing back
  // The sign of z tells that the view went over the top; pitch_up() cannot, since it folds 100
  // degrees back to 80.
  const Vec3 fwd = platform::rotate(camera().local_rotation(), platform::axis::forward);
  EXPECT_LT(fwd.z, 0.0f);
}

// The target is 20 degrees. The first step covers a tenth of it, 2 degrees; the next a tenth of
// the remaining 18, giving 3.8, although its own delta is zero. The target is therefore kept apart
// from the rotation shown.
TEST_F(Look, SmoothingClosesItsFactorOfTheRemainingAngleEachFrame) {
  look.smooth = true;
  look.smoothTime = 5;  // at 0.02 s per frame: 10 percent per frame
  look.Init(body(), camera());
  step({10, 0});
  EXPECT_NEAR(yaw(body()), 2.0f, 1e-3);
  step({0, 0});
  EXPECT_NEAR(yaw(body()), 3.8f, 1e-3);
  look.smooth = false;
  step({0, 0});
  EXPECT_NEAR(yaw(body()), 20.0f, 1e-3);  // without smoothing: at the target at once
}

struct SensitivityCase {
  const char* name;
  // False leaves the key unwritten, which keeps "never stored" apart from "stored as 0".
  bool stored;
  float value;
  float expected_yaw;  // for 10 pixels at XSensitivity 2
};

class LookSensitivity : public Look, public ::testing::WithParamInterface<SensitivityCase> {};

TEST_P(LookSensitivity, TheStoredSensitivityScalesTheLook) {
  const SensitivityCase c = GetParam();
  // The value is written before Init, so it is in place whichever call of the look reads it.
  if (c.stored) f.world().preferences().set_float("Sensitivity", c.value);
  look.Init(body(), camera());
  step({10, 0});
  EXPECT_NEAR(yaw(body()), c.expected_yaw, 1e-3);
}

// The expected yaw is 10 pixels times 2 times the stored factor: 0.5 gives 10 and 3 gives 60. A
// zero, negative or NaN value counts as 1 and gives 20, so a bad stored value can neither freeze
// nor reverse the look.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookSensitivity,
    ::testing::Values(SensitivityCase{"absent", false, 0, 20}, SensitivityCase{"half", true, 0.5f, 10},
                      SensitivityCase{"slider_top", true, 3.0f, 60},
                      SensitivityCase{"zero_reads_as_one", true, 0.0f, 20},
                      SensitivityCase{"negative_reads_as_one", true, -2.0f, 20},
                      SensitivityCase{"nan_reads_as_one", true, std::numeric_limits<float>::quiet_NaN(), 20}),
    [](const auto& p) { return std::string(p.param.name); });

// The cursor's key and button events are set for the next frame, so each one needs a world step to
// arrive and then a look step to act on it.
TEST_F(Look, EscapeFreesTheCursorAndThePrimaryButtonCatchesItAgain) {
  auto& cursor = f.world().cursor();
  look.Init(body(), camera());
  f.world().step();
  step({0, 0});
  EXPECT_TRUE(cursor.locked());
  cursor.release_escape_next_frame();
  f.world().step();
  step({0, 0});
  EXPECT_FALSE(cursor.locked());
  EXPECT_FALSE(look.m_cursorIsLocked);
  f.world().step();
  step({0, 0});
  EXPECT_FALSE(cursor.locked());  // stays free until the button is released
  cursor.release_primary_button_next_frame();
  f.world().step();
  step({0, 0});
  EXPECT_TRUE(cursor.locked());
}

// The cursor is locked by hand after management is switched off. A look that still enforced its
// own unlocked state would free it again in the next step.
TEST_F(Look, WithoutCursorManagementTheLookLeavesTheCursorAlone) {
  auto& cursor = f.world().cursor();
  look.Init(body(), camera());
  step({0, 0});
  ASSERT_TRUE(cursor.locked());
  look.SetCursorLock(false);  // frees it at once
  EXPECT_FALSE(cursor.locked());
  cursor.set_locked(true);
  step({0, 0});
  EXPECT_TRUE(cursor.locked());  // not managed any more
}

}  // namespace

namespace {

// The whole look path: the touch field's delta, the bridge, the controller's
// look. The field sits on the on-screen controls, as in the HUD.
std::string look_path_scene(bool controls_active = true, const std::string& field_fields = "{}") {
  return R"({"format": 1, "objects": [
  {"name": "Controls", "active": )" +
         std::string(controls_active ? "true" : "false") + R"(, "children": [
    {"name": "Field", "components": [{"class": "FixedTouchField", "fields": )" +
         field_fields + R"(}]}]},
  {"name": "Player", "components": [
    {"class": "Rigidbody", "fields": {"useGravity": false}},
    {"class": "CapsuleCollider"},
    {"class": "FirstPersonController"},
    {"class": "MouseLook", "fields": {"XSensitivity": 0.5, "YSensitivity": 0.5}},
    {"class": "MyScript", "fields": {"touchField": "Controls/Field"}}],
   "children": [{"name": "Camera", "components": [{"class": "Camera"}]}]}]})";
}

class LookPath : public ::testing::Test {
 protected:
  LookPath() {
    app::register_all_components();
    f.open(look_path_scene());
    f.world().step();
    touch_down({100, 100});
  }
  void touch_down(Vec2 p) {
    f.world().input().set_touches({{0, p}});
    f.world().queue_pointer_down(f.object("Controls/Field"), PointerEvent{0, p});
    f.world().step();
  }
  void drag_to(Vec2 p) {
    f.world().input().set_touches({{0, p}});
    f.world().step();
  }
  float player_yaw() { return yaw(f.object("Player").transform()); }
  game::FixedTouchField& field() { return f.component<game::FixedTouchField>("Controls/Field"); }
  support::WorldFixture f;
};

TEST_F(LookPath, AFingerDragTurnsThePlayerByItsTravelTimesTheSensitivity) {
  for (int i = 1; i <= 10; ++i) drag_to({100.0f + 6.0f * static_cast<float>(i), 100});
  // 60 pixels at 0.5 degrees each, whatever the order of the three steps in a frame.
  drag_to({160, 100});
  EXPECT_NEAR(player_yaw(), 30.0f, 1e-3);
  EXPECT_FALSE(f.log_count("MissingReference") > 0);
}

TEST_F(LookPath, DragsDuringAPauseAreNotStoredUp) {
  f.world().clock().set_time_scale(0);
  for (int i = 1; i <= 10; ++i) drag_to({100.0f + 10.0f * static_cast<float>(i), 100});
  EXPECT_NEAR(player_yaw(), 0.0f, 1e-3);
  f.world().clock().set_time_scale(1);
  drag_to({200, 100});  // the finger holds still after the pause
  drag_to({200, 100});
  EXPECT_NEAR(player_yaw(), 0.0f, 1e-3);
}

// How the field stops running mid-drag: the HUD hides the controls (a win,
// the treasure box, the cat's run-off), or the field alone is switched off.
enum class Stop { HideControls, DisableField, HideField };

struct StopCase {
  const char* name;
  Stop how;
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class LookPathStop : public LookPath, public ::testing::WithParamInterface<StopCase> {
 protected:
  void set_running(bool on) {
    switch (GetParam().how) {
      case Stop::HideControls:
        f.object("Controls").set_active(on);
        break;
      case Stop::DisableField:
        field().set_enabled(on);
        break;
      case Stop::HideField:
        f.object("Controls/Field").set_active(on);
        break;
    }
  }
};

TEST_P(LookPathStop, ADragCutShortTurnsNoFurtherAndResumesWithoutAJump) {
  drag_to({110, 100});
  drag_to({120, 100});
  // A switched-off widget gets no pointer up: the finger stays down and moves on.
  set_running(false);
  EXPECT_FALSE(field().Pressed);
  EXPECT_EQ(field().TouchDist, Vec2(0, 0));
  for (int i = 1; i <= 10; ++i) drag_to({120.0f + 10.0f * static_cast<float>(i), 100});
  // Only the 20 pixels dragged while the field ran turn the view.
  EXPECT_NEAR(player_yaw(), 10.0f, 1e-3);
  set_running(true);
  drag_to({230, 100});
  drag_to({240, 100});
  EXPECT_NEAR(player_yaw(), 10.0f, 1e-3) << "the finger held through the stop is followed again";
  // A new touch looks as before.
  touch_down({240, 100});
  drag_to({250, 100});
  drag_to({250, 100});
  EXPECT_NEAR(player_yaw(), 15.0f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Ways, LookPathStop,
                         ::testing::Values(StopCase{"controls_hidden", Stop::HideControls},
                                           StopCase{"field_switched_off", Stop::DisableField},
                                           StopCase{"field_hidden", Stop::HideField}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LookBridge, AFieldThatDoesNotRunGivesNoLook) {
  // Hidden from the start, so it never ran to clear what the scene wrote.
  app::register_all_components();
  support::WorldFixture f;
  f.open(look_path_scene(false, R"({"TouchDist": [10, 0], "Pressed": true})"));
  for (int i = 0; i < 5; ++i) f.world().step();
  EXPECT_NEAR(yaw(f.object("Player").transform()), 0.0f, 1e-3);
}

}  // namespace
