// The on-screen stick and button as the virtual input layer sees them.

#include <gtest/gtest.h>

#include <string>

#include "platform/input_widgets.h"
#include "platform/services.h"
#include "support/world_fixture.h"

namespace {

using platform::PointerEvent;
using platform::Vec2;

// A stick of radius 100 and a button are driven by simulated fingers and read back through the
// virtual axes and buttons. Pointer downs and ups are queued and take effect in the next step,
// whereas a drag is only a changed touch or mouse position that the held stick picks up while
// stepping. The usual order is therefore to set the position, queue any pointer event, step, and
// then read the axes.
constexpr const char* kHud = R"({"format": 1, "objects": [
  {"name": "Stick", "components": [{"class": "OnScreenStick", "fields": {"radius": 100}}]},
  {"name": "Jump", "components": [{"class": "OnScreenButton"}]}
]})";

class InputWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    f.open(kHud);
    f.world().step();  // start steps
  }
  // Sets the touch as well as the event: the event says which finger took the stick, and the touch
  // gives the position it is followed by afterwards.
  void touch_down(int id, Vec2 at) {
    f.world().input().set_touches({{id, at}});
    f.world().queue_pointer_down(f.object("Stick"), PointerEvent{id, at});
    f.world().step();
  }
  void drag(int id, Vec2 to) {
    f.world().input().set_touches({{id, to}});
    f.world().step();
  }
  static float horizontal() { return platform::input().axis("Horizontal"); }
  static float vertical() { return platform::input().axis("Vertical"); }
  support::WorldFixture f;
};

// One finger position and the axes expected from it: the offset from the down point divided by the
// radius. (230, 160) is 30 right and 40 down, so 0.3 and -0.4.
struct DragCase {
  const char* name;
  Vec2 to;  // the finger went down at (200, 200); radius 100
  float horizontal;
  float vertical;
};

TEST_F(InputWidgets, StickAxesFollowTheDragFromWhereThePointerWentDown) {
  const DragCase cases[] = {
      {"at rest on the down point", {200, 200}, 0.0f, 0.0f},
      {"half right", {250, 200}, 0.5f, 0.0f},
      {"full left", {100, 200}, -1.0f, 0.0f},
      {"screen y up is forward", {200, 300}, 0.0f, 1.0f},
      {"back and right inside the rim", {230, 160}, 0.3f, -0.4f},
      {"past the rim keeps the direction at full length", {500, 200}, 1.0f, 0.0f},
      {"diagonal past the rim", {400, 400}, 0.70710677f, 0.70710677f},
  };
  // The finger goes down once for all cases, so each is measured from (200, 200) even after a drag
  // past the rim.
  touch_down(3, {200, 200});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drag(3, c.to);
    EXPECT_NEAR(horizontal(), c.horizontal, 1e-5f);
    EXPECT_NEAR(vertical(), c.vertical, 1e-5f);
  }
}

TEST_F(InputWidgets, StickReleasesToZeroOnItsOwnPointerUpOnly) {
  touch_down(0, {200, 200});
  drag(0, {280, 240});
  // Finger 1 never held the stick, so its release must leave the axis at 80 / 100 = 0.8.
  f.world().queue_pointer_up(f.object("Stick"), PointerEvent{1, {0, 0}});  // another finger
  drag(0, {280, 240});
  EXPECT_NEAR(horizontal(), 0.8f, 1e-5f);
  f.world().queue_pointer_up(f.object("Stick"), PointerEvent{0, {280, 240}});
  // The touch is still listed in the step that delivers the release. If the stick went on
  // following it, the axis would read 0.9 instead of 0.
  drag(0, {290, 240});  // the finger moved on in the frame it lifted
  EXPECT_EQ(horizontal(), 0.0f);
  EXPECT_EQ(vertical(), 0.0f);
  EXPECT_FALSE(f.component<platform::OnScreenStick>("Stick").held());
}

TEST_F(InputWidgets, SecondPointerDoesNotTakeTheStickOver) {
  touch_down(0, {200, 200});
  // Finger 0 is 50 right of its down point. If finger 1 took over, the stick would be centred at
  // (600, 600) and read 0.
  f.world().input().set_touches({{0, {250, 200}}, {1, {600, 600}}});
  f.world().queue_pointer_down(f.object("Stick"), PointerEvent{1, {600, 600}});
  f.world().step();
  EXPECT_NEAR(horizontal(), 0.5f, 1e-5f);
  EXPECT_EQ(vertical(), 0.0f);
}

TEST_F(InputWidgets, MousePointerDrivesTheStickThroughTheMousePosition) {
  f.world().input().set_mouse_position({50, 50});
  // Pointer id -1 stands for the mouse, so the stick follows the mouse position instead of a
  // touch. Moving from y 50 to -50 is one full radius down.
  f.world().queue_pointer_down(f.object("Stick"), PointerEvent{-1, {50, 50}});
  f.world().step();
  f.world().input().set_mouse_position({50, -50});
  f.world().step();
  EXPECT_NEAR(vertical(), -1.0f, 1e-5f);
}

TEST_F(InputWidgets, HidingTheControlsReleasesStickAndButton) {
  touch_down(0, {200, 200});
  drag(0, {200, 300});
  f.world().queue_pointer_down(f.object("Jump"), PointerEvent{1, {0, 0}});
  f.world().step();
  // Both controls must be seen active first, or the zeros below would prove nothing.
  ASSERT_EQ(vertical(), 1.0f);
  ASSERT_TRUE(platform::input().button("Jump"));
  // No step follows: deactivating an object releases its control at once, without waiting for a
  // pointer up.
  f.object("Stick").set_active(false);
  f.object("Jump").set_active(false);
  EXPECT_EQ(vertical(), 0.0f);
  EXPECT_FALSE(platform::input().button("Jump"));
}

TEST_F(InputWidgets, JumpButtonHoldsTheVirtualButtonFromDownToUp) {
  EXPECT_FALSE(platform::input().button("Jump"));
  f.world().queue_pointer_down(f.object("Jump"), PointerEvent{0, {10, 10}});
  f.world().step();
  EXPECT_TRUE(platform::input().button("Jump"));
  // A step without pointer events keeps the button down, so it is a held state and not a one-frame
  // pulse.
  f.world().step();
  EXPECT_TRUE(platform::input().button("Jump"));
  f.world().queue_pointer_up(f.object("Jump"), PointerEvent{0, {10, 10}});
  f.world().step();
  EXPECT_FALSE(platform::input().button("Jump"));
}

}  // namespace
