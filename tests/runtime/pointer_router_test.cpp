// Pointers routed by screen position through the widgets' layout.

#include <gtest/gtest.h>

#include <string>

#include "platform/input_widgets.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/widgets.h"
#include "support/world_fixture.h"

namespace {

using platform::Vec2;

// Sends screen points through a small canvas scene and checks which widget takes each pointer and
// what that does. The fixture opens the scene and steps the world once; the tests then call down,
// move and up on the router and read the results from widgets, the shared input state and a click
// counter. A widget that takes a press keeps that pointer until it is lifted, wherever it moves.
// Most tests step the world between pointer calls before reading input, while the slider test
// reads its value straight after the call.
class Clicks : public platform::Component {
 public:
  int count = 0;
  void hit() { ++count; }
  // The string "hit" must match the operation named in the Play button's onClick entry in the
  // scene.
  static void describe(platform::ClassBuilder<Clicks>& c) { c.operation("hit", &Clicks::hit); }
};

// 1280x720, the reference: canvas units are pixels. Origin bottom-left.
constexpr const char* kScreen = R"({"format": 1, "objects": [
  {"name": "Game", "components": [{"class": "RouterClicks"}]},
  {"name": "HUD", "components": [{"class": "Canvas"}], "children": [
    {"name": "Backdrop", "components": [
      {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
      {"class": "Image"}]},
    {"name": "Stick", "components": [
      {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [300, 300]}},
      {"class": "OnScreenStick", "fields": {"radius": 100}}]},
    {"name": "Jump", "components": [
      {"class": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "size": [150, 150]}},
      {"class": "OnScreenButton", "fields": {"button": "Jump"}}]},
    {"name": "Play", "components": [
      {"class": "RectTransform", "fields": {"size": [200, 100]}},
      {"class": "Button", "fields": {"onClick": [{"target": "Game", "component": "RouterClicks", "operation": "hit"}]}}]},
    {"name": "Cover", "components": [
      {"class": "RectTransform", "fields": {"anchoredPosition": [100, 0], "size": [100, 100]}},
      {"class": "Button"}]},
    {"name": "Hidden", "active": false, "components": [
      {"class": "RectTransform", "fields": {"anchoredPosition": [-80, 0], "size": [40, 40]}},
      {"class": "Button"}]},
    {"name": "Volume", "components": [
      {"class": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                              "anchoredPosition": [100, -20], "size": [400, 50]}},
      {"class": "Slider", "fields": {"minValue": 0, "maxValue": 2, "value": 1}}]}]}]})";

class PointerRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered before the scene is opened, since the scene names this class for its Game object.
    support::WorldFixture::register_class<Clicks>("RouterClicks");
    f.open(kScreen);
    f.world().step();
  }
  runtime::PointerRouter& router() { return f.world().pointers(); }
  int clicks() { return f.component<Clicks>("Game").count; }
  // Turns a null result into "nothing", so hits and misses compare as plain strings.
  std::string at(Vec2 p) {
    platform::GameObject* o = router().widget_at(p);
    return o != nullptr ? o->path() : "nothing";
  }
  // GoogleTest builds a new fixture object for each test, so the click count starts at 0 and no
  // pointer is carried over.
  support::WorldFixture f;
};

TEST_F(PointerRouting, FindsTheTopmostShownWidgetThatTakesPointers) {
  // In pixels, Play spans x 540 to 740 and Cover 690 to 790, both y 310 to 410. They overlap from
  // 690 to 740, so x = 700 tells which is on top: the later sibling.
  struct Case {
    const char* name;
    Vec2 at;
    const char* widget;
  } const cases[] = {
      {"the stick's corner", {10, 10}, "HUD/Stick"},
      {"the held button", {1200, 50}, "HUD/Jump"},
      {"the button alone", {560, 360}, "HUD/Play"},
      {"where the later button covers the earlier", {700, 360}, "HUD/Cover"},
      {"the later button beyond the earlier", {760, 360}, "HUD/Cover"},
      {"under a hidden button: what lies below it", {560, 360}, "HUD/Play"},
      {"the slider", {300, 680}, "HUD/Volume"},
      {"an image takes no pointers", {640, 600}, "nothing"},
      {"off the window", {-5, 10}, "nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(at(c.at), c.widget);
  }
  // Shown, the hidden button is on top where it lies.
  f.object("HUD/Hidden").set_active(true);
  // Hidden spans x 540 to 580 and y 340 to 380, inside Play, and comes after it among the
  // siblings.
  EXPECT_EQ(at({560, 360}), "HUD/Hidden");
  // A disabled canvas object hides everything on it.
  f.object("HUD").set_active(false);
  EXPECT_EQ(at({560, 360}), "nothing");
}

TEST_F(PointerRouting, ClicksAButtonOnlyWhenThePressEndsOnIt) {
  router().down(0, {560, 360});
  f.world().step();
  // The pointer has moved a little but is still inside Play, so the press counts as a click.
  router().up(0, {565, 362});
  f.world().step();
  EXPECT_EQ(clicks(), 1);

  // Slid off before lifting: taken back.
  router().down(0, {560, 360});
  f.world().step();
  // y = 500 is above Play's top edge at 410.
  router().move(0, {560, 500});
  router().up(0, {560, 500});
  f.world().step();
  EXPECT_EQ(clicks(), 1);

  // Lifted over another button: neither is clicked, the press belongs to the first.
  router().down(-1, {560, 360});
  f.world().step();
  // x = 760 lies on Cover only, past Play's right edge at 740.
  router().up(-1, {760, 360});
  f.world().step();
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(f.log_count("click on"), 0u);
}

TEST_F(PointerRouting, AFingerKeepsItsWidgetUntilItLiftsWhileAnotherWorksElsewhere) {
  auto& stick = f.component<platform::OnScreenStick>("HUD/Stick");
  EXPECT_EQ(router().down(0, {150, 150}), &f.object("HUD/Stick"));
  f.world().step();
  EXPECT_EQ(router().down(1, {1200, 50}), &f.object("HUD/Jump"));
  f.world().step();
  EXPECT_TRUE(platform::input().button("Jump"));
  ASSERT_EQ(platform::input().touches().size(), 2u);

  // The thumb slides far off the stick, across the button: the stick keeps it.
  router().move(0, {560, 360});
  f.world().step();
  EXPECT_EQ(router().holder(0), &f.object("HUD/Stick"));
  EXPECT_TRUE(stick.held());
  // (410, 210) pixels from the down point: full length in that direction.
  EXPECT_NEAR(stick.value().x, 0.89005f, 1e-4f);
  EXPECT_NEAR(stick.value().y, 0.45588f, 1e-4f);

  router().up(1, {1200, 50});
  f.world().step();
  EXPECT_FALSE(platform::input().button("Jump"));
  // An ASSERT rather than an EXPECT, because the next check indexes the first element.
  ASSERT_EQ(platform::input().touches().size(), 1u);
  EXPECT_EQ(platform::input().touches()[0].pointer_id, 0);
  EXPECT_TRUE(stick.held());

  router().up(0, {560, 360});  // over the button: it is not the thumb's, so no click
  f.world().step();
  EXPECT_FALSE(stick.held());
  EXPECT_EQ(platform::input().axis("Horizontal"), 0.0f);
  EXPECT_TRUE(platform::input().touches().empty());
  EXPECT_EQ(clicks(), 0);
}

TEST_F(PointerRouting, ASliderTakesTheValueUnderItsPointer) {
  auto& volume = f.component<platform::Slider>("HUD/Volume");
  // (200 - 100) / 400 = 0.25 of the range 0 to 2, which gives 0.5.
  router().down(0, {200, 680});  // a quarter across 100..500
  EXPECT_FLOAT_EQ(volume.value, 0.5f);
  router().move(0, {900, 100});  // past the end, far below: still the slider's pointer
  EXPECT_FLOAT_EQ(volume.value, 2.0f);
  router().up(0, {900, 100});
  // Were the pointer still held, x = 100 is the slider's left end and would set the value to 0.
  router().move(0, {100, 680});  // not down any more
  EXPECT_FLOAT_EQ(volume.value, 2.0f);
}

TEST_F(PointerRouting, ASecondDownOfAPointerLiftsItFirstAndTheMouseIsNoTouch) {
  auto& stick = f.component<platform::OnScreenStick>("HUD/Stick");
  router().down(-1, {100, 100});
  f.world().step();
  EXPECT_TRUE(stick.held());
  EXPECT_TRUE(platform::input().touches().empty());
  EXPECT_EQ(platform::input().mouse_position(), Vec2(100, 100));
  // The same pointer id goes down twice with no up between.
  router().down(-1, {1200, 50});  // the up never came: the stick lets go, the button takes the mouse
  f.world().step();
  EXPECT_FALSE(stick.held());
  EXPECT_TRUE(platform::input().button("Jump"));
  router().release_all();
  f.world().step();
  EXPECT_FALSE(platform::input().button("Jump"));
  EXPECT_FALSE(router().is_down(-1));
}

TEST_F(PointerRouting, TheLayoutFollowsTheScreenSize) {
  // The scale is 1080 / 720 = 1.5, so (1170, 540) is (780, 360) in canvas units, the centre of
  // Play. (1200, 50) becomes about (800, 33), well left of Jump, which now starts at 1560 - 150 =
  // 1410.
  router().set_screen_size({2340, 1080});  // scale 1.5, the window 1560 units wide
  EXPECT_EQ(at({1170, 540}), "HUD/Play");
  EXPECT_EQ(at({2300, 20}), "HUD/Jump");
  EXPECT_EQ(at({1200, 50}), "nothing");
  router().set_screen_size({0, 0});  // ignored
  EXPECT_EQ(router().screen_size(), Vec2(2340, 1080));
}

}  // namespace
