// The input layer: the keyboard's stand-ins for a touch player's controls,
// the right button's look, and what a focus loss lets go.

#include "client/input/input_layer.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/services.h"
#include "support/world_fixture.h"

namespace {

using client::InputEvent;
using client::Key;
using platform::Vec2;

class Presses : public platform::Component {
 public:
  int pick = 0, open = 0, pause = 0;
  void on_pick() { ++pick; }
  void on_open() { ++open; }
  void on_pause() { ++pause; }
  static void describe(platform::ClassBuilder<Presses>& c) {
    c.field("pick", &Presses::pick)
        .operation("pick", &Presses::on_pick)
        .operation("open", &Presses::on_open)
        .operation("pause", &Presses::on_pause);
  }
};

// The HUD's shape as the bindings know it: a touch field under everything,
// a bar of context buttons (Pick hidden, Open shown), a pause button.
constexpr const char* kHud = R"({"format": 1, "objects": [
  {"name": "Game", "components": [{"class": "InputPresses"}]},
  {"name": "HUD", "components": [{"class": "Canvas"}], "children": [
    {"name": "Controls", "children": [
      {"name": "TouchField", "components": [
        {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
        {"class": "OnScreenButton", "fields": {"button": "Look"}}]},
      {"name": "ButtonBar", "children": [
        {"name": "Pick", "active": false, "components": [
          {"class": "RectTransform", "fields": {"anchoredPosition": [300, 0], "size": [100, 100]}},
          {"class": "Button", "fields": {"onClick": [{"target": "Game", "component": "InputPresses", "operation": "pick"}]}}]},
        {"name": "Open", "components": [
          {"class": "RectTransform", "fields": {"anchoredPosition": [400, 0], "size": [100, 100]}},
          {"class": "Button", "fields": {"onClick": [{"target": "Game", "component": "InputPresses", "operation": "open"}]}}]}]}]},
    {"name": "PauseButton", "components": [
      {"class": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "size": [80, 80]}},
      {"class": "Button", "fields": {"onClick": [{"target": "Game", "component": "InputPresses", "operation": "pause"}]}}]}]}]})";

InputEvent key(Key k, bool down) {
  InputEvent e;
  e.kind = down ? InputEvent::Kind::key_down : InputEvent::Kind::key_up;
  e.key = k;
  return e;
}

class InputLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::WorldFixture::register_class<Presses>("InputPresses");
    f.open(kHud);
    f.world().step();
  }
  // One frame as the client runs it.
  void frame() {
    layer.before_step();
    f.world().step();
    layer.after_step();
  }
  Presses& presses() { return f.component<Presses>("Game"); }
  support::WorldFixture f;
  client::InputLayer layer{f.world()};
};

TEST_F(InputLayerTest, KeysDriveTheAxesWhileHeldAndLeaveThemToTheStickOtherwise) {
  struct Case {
    Key key;
    float horizontal, vertical;
  };
  for (const Case c : {Case{Key::w, 0, 1},
                       {Key::up, 0, 1},
                       {Key::s, 0, -1},
                       {Key::down, 0, -1},
                       {Key::a, -1, 0},
                       {Key::left, -1, 0},
                       {Key::d, 1, 0},
                       {Key::right, 1, 0}}) {
    layer.handle(key(c.key, true));
    frame();
    EXPECT_EQ(platform::input().axis("Horizontal"), c.horizontal) << static_cast<int>(c.key);
    EXPECT_EQ(platform::input().axis("Vertical"), c.vertical) << static_cast<int>(c.key);
    layer.handle(key(c.key, false));
    frame();
    EXPECT_EQ(platform::input().axis("Horizontal"), 0.0f);
    EXPECT_EQ(platform::input().axis("Vertical"), 0.0f);
  }
  // No key held: what the on-screen stick writes stays.
  platform::input().set_axis("Vertical", 0.5f);
  frame();
  EXPECT_EQ(platform::input().axis("Vertical"), 0.5f);
}

TEST_F(InputLayerTest, SpaceHoldsJump) {
  layer.handle(key(Key::space, true));
  EXPECT_TRUE(platform::input().button("Jump"));
  layer.handle(key(Key::space, false));
  EXPECT_FALSE(platform::input().button("Jump"));
}

TEST_F(InputLayerTest, ETapsTheContextButtonThatIsUpAtItsRectangle) {
  layer.handle(key(Key::e, true));
  EXPECT_EQ(f.world().pointers().holder(client::kKeyTapPointer), &f.object("HUD/Controls/ButtonBar/Open"));
  frame();  // the press is seen, and the tap lifts after it
  frame();  // the click is delivered
  EXPECT_EQ(presses().open, 1);
  EXPECT_EQ(presses().pick, 0);
  EXPECT_FALSE(f.world().pointers().is_down(client::kKeyTapPointer));

  f.object("HUD/Controls/ButtonBar/Pick").set_active(true);
  layer.handle(key(Key::e, true));
  frame();
  frame();
  EXPECT_EQ(presses().pick, 1) << "the first shown button of the bar";
}

TEST_F(InputLayerTest, EscapeTapsPause) {
  layer.handle(key(Key::escape, true));
  frame();
  frame();
  EXPECT_EQ(presses().pause, 1);
}

TEST_F(InputLayerTest, FocusLossLetsGoOfEveryPointerAndKey) {
  InputEvent down;
  down.kind = InputEvent::Kind::pointer_down;
  down.pointer = 0;
  down.position = {640, 360};
  layer.handle(down);
  layer.handle(key(Key::w, true));
  layer.handle(key(Key::space, true));
  frame();
  ASSERT_TRUE(f.world().pointers().is_down(0));
  InputEvent lost;
  lost.kind = InputEvent::Kind::focus_lost;
  layer.handle(lost);
  EXPECT_FALSE(layer.focused());
  EXPECT_FALSE(f.world().pointers().is_down(0));
  EXPECT_FALSE(platform::input().button("Jump"));
  InputEvent back;
  back.kind = InputEvent::Kind::focus_gained;
  layer.handle(back);
  frame();
  EXPECT_TRUE(layer.focused());
  EXPECT_EQ(platform::input().axis("Vertical"), 0.0f) << "a key held through the loss is let go";
}

TEST_F(InputLayerTest, ResizingLaysTheWidgetsOutForTheNewWindow) {
  InputEvent resized;
  resized.kind = InputEvent::Kind::resized;
  resized.position = {2560, 1440};
  layer.handle(resized);
  EXPECT_EQ(f.world().pointers().screen_size(), Vec2(2560, 1440));
  // The pause button is anchored top-right: 80 units, 160 pixels at twice the reference.
  EXPECT_EQ(f.world().pointers().widget_at({2560 - 150, 1440 - 150}), &f.object("HUD/PauseButton"));
}

}  // namespace
