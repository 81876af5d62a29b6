// The HUD's draw list from the widgets: order, rectangles, states.

#include "client/hud/hud_layout.h"

#include <gtest/gtest.h>

#include "app/game_components.h"
#include "client/scene/scene_snapshot.h"
#include "platform/input_widgets.h"
#include "platform/widgets.h"
#include "support/world_fixture.h"

namespace {

using client::HudItem;
using platform::Vec2;

constexpr const char* kHud = R"({"format": 1, "objects": [
  {"name": "HUD", "components": [{"class": "Canvas"}], "children": [
    {"name": "Panel", "components": [
      {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-20, -20]}},
      {"class": "Image", "fields": {"color": [0.2, 0.4, 0.6, 1]}}], "children": [
      {"name": "Label", "components": [{"class": "RectTransform", "fields": {"size": [400, 50]}}, {"class": "Text", "fields": {"text": "Hello"}}]}]},
    {"name": "Stick", "components": [
      {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [300, 300]}},
      {"class": "Image", "fields": {"sprite": "ui/joystick"}},
      {"class": "OnScreenStick", "fields": {"radius": 100}}], "children": [
      {"name": "Knob", "components": [{"class": "RectTransform", "fields": {"size": [100, 100]}}, {"class": "Image", "fields": {"sprite": "ui/joystick_knob"}}]}]},
    {"name": "Locked", "components": [
      {"class": "RectTransform", "fields": {"anchoredPosition": [300, 0], "size": [100, 100]}},
      {"class": "Image", "fields": {"color": [1, 1, 1, 1]}}, {"class": "Button", "fields": {"interactable": false}}]},
    {"name": "Hidden", "active": false, "components": [{"class": "RectTransform"}, {"class": "Image"}]}]}]})";

class HudLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.open(kHud);
    f.world().step();
  }
  const HudItem* body(const std::string& path) {
    snapshot.take(f.world());
    layout.build(snapshot.canvases, {1280, 720}, &f.world().pointers());
    for (const HudItem& item : layout.items())
      if (item.body && item.widget == &f.object(path)) return &item;
    return nullptr;
  }
  support::WorldFixture f;
  client::SceneSnapshot snapshot;
  client::HudLayout layout;
};

TEST_F(HudLayoutTest, WidgetsAreDrawnInHierarchyOrderAtTheirRectangles) {
  const HudItem* panel = body("HUD/Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->rect.min, Vec2(10, 10));
  EXPECT_EQ(panel->rect.max, Vec2(1270, 710));
  std::vector<std::string> order;
  for (const HudItem& item : layout.items()) order.push_back(item.widget->name());
  const std::vector<std::string> expected = {"Panel", "Label", "Stick", "Knob", "Locked"};
  EXPECT_EQ(order, expected) << "hidden widgets are not drawn";
  EXPECT_EQ(layout.items()[1].kind, HudItem::Kind::text);
  EXPECT_EQ(layout.items()[1].text, "Hello");
}

TEST_F(HudLayoutTest, TheKnobFollowsTheSticksDeflection) {
  const Vec2 rest = body("HUD/Stick/Knob")->rect.center();
  EXPECT_EQ(rest, Vec2(150, 150));
  f.world().pointers().down(0, {150, 150});
  f.world().step();
  f.world().pointers().move(0, {150, 400});  // past the rim: full deflection up
  f.world().step();
  f.world().step();
  const HudItem* knob = body("HUD/Stick/Knob");
  EXPECT_EQ(knob->kind, HudItem::Kind::disc);
  EXPECT_NEAR(knob->rect.center().x, 150, 1e-3);
  EXPECT_NEAR(knob->rect.center().y, 250, 1e-3);
}

TEST_F(HudLayoutTest, ALockedButtonIsDimmedAndAHeldOneDarker) {
  EXPECT_LT(body("HUD/Locked")->color.a, 1.0f);
  f.object("HUD/Locked").need_component<platform::Button>().interactable = true;
  const float bright = body("HUD/Locked")->color.r;
  f.world().pointers().down(0, {640 + 300, 360});
  EXPECT_LT(body("HUD/Locked")->color.r, bright);
}

}  // namespace

// The level's top bar as laid out on a phone-shaped and a desktop window:
// the information line's bulbs sit beside its text, clear of the buttons.
TEST(GamePlayHud, TheTopBarsWidgetsDoNotOverlap) {
  app::register_all_components();
  support::WorldFixture f([](runtime::WorldConfig& c) { c.content_dir = HAUNTED_CONTENT_DIR; });
  ASSERT_TRUE(f.world().open_scene("GamePlay"));
  const char* bar[] = {"HUD/InfoLine/Bulb0", "HUD/InfoLine/Bulb1", "HUD/SkipButton", "HUD/PauseButton", "HUD/Timer"};
  for (const Vec2 window : {Vec2(1280, 720), Vec2(2340, 1080)}) {
    for (std::size_t i = 0; i < std::size(bar); ++i) {
      for (std::size_t j = i + 1; j < std::size(bar); ++j) {
        const auto a = platform::screen_rect(*f.world().find(bar[i]), window);
        const auto b = platform::screen_rect(*f.world().find(bar[j]), window);
        ASSERT_TRUE(a && b);
        EXPECT_FALSE(a->overlaps(*b)) << bar[i] << " and " << bar[j] << " at " << window.x << "x" << window.y;
      }
    }
  }
}

// A sound's caption is read while the game goes on: laid out over the level's
// HUD as it opens and with each of its panels shown in turn (the win panel's
// row, the story slides' Continue), it covers no shown button, stick or held
// button.
TEST(GamePlayHud, TheCaptionCoversNothingAFingerPresses) {
  app::register_all_components();
  support::WorldFixture f([](runtime::WorldConfig& c) { c.content_dir = HAUNTED_CONTENT_DIR; });
  ASSERT_TRUE(f.world().open_scene("GamePlay"));
  f.world().step();
  platform::GameObject& hud = *f.world().find("HUD");
  std::vector<platform::GameObject*> panels{nullptr};
  for (std::size_t i = 0; i < hud.child_count(); ++i) panels.push_back(&hud.child(static_cast<std::ptrdiff_t>(i)));
  int checked = 0;
  for (platform::GameObject* panel : panels) {
    const bool was_active = panel != nullptr && panel->active_self();
    if (panel != nullptr) panel->set_active(true);
    client::SceneSnapshot snapshot;
    snapshot.take(f.world());
    for (const Vec2 window : {Vec2(844, 390), Vec2(1280, 720), Vec2(2340, 1080)}) {
      client::HudLayout layout;
      layout.build(snapshot.canvases, window, nullptr);
      const std::vector<HudItem> widgets = layout.items();
      layout.add_caption("[a scream]", window);
      const auto band = layout.items()[widgets.size()].rect;
      for (const HudItem& item : widgets) {
        if (!item.body || item.widget == nullptr) continue;
        const auto* w = item.widget;
        if (w->get_component<platform::Button>() == nullptr && w->get_component<platform::OnScreenStick>() == nullptr &&
            w->get_component<platform::OnScreenButton>() == nullptr)
          continue;
        ++checked;
        EXPECT_FALSE(band.overlaps(item.rect))
            << w->name() << " with " << (panel ? panel->name() : "the HUD as it opens") << " at " << window.x << "x"
            << window.y;
      }
    }
    if (panel != nullptr) panel->set_active(was_active);
  }
  EXPECT_GT(checked, 0) << "the HUD shows buttons";
}

// A picture drawn as shapes lies inside its widget's plate, the right way up, tinted as the plate is.
TEST(HudLayoutPictures, ABulbsGlassIsAboveItsBaseInsideItsRectangle) {
  support::WorldFixture f;
  f.open(R"({"format": 1, "objects": [{"name": "HUD", "components": [{"class": "Canvas"}], "children": [
    {"name": "Bulb", "components": [
      {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [100, 200]}},
      {"class": "Image", "fields": {"sprite": "ui/bulb_on", "color": [1, 1, 1, 0.5]}}]}]}]})");
  f.world().step();
  client::SceneSnapshot snapshot;
  snapshot.take(f.world());
  client::HudLayout layout;
  layout.build(snapshot.canvases, {1280, 720}, nullptr);
  ASSERT_EQ(layout.items().size(), 2u) << "the glass and the base";
  const HudItem& glass = layout.items()[0];
  const HudItem& base = layout.items()[1];
  EXPECT_EQ(glass.kind, HudItem::Kind::disc);
  EXPECT_EQ(base.kind, HudItem::Kind::rect);
  EXPECT_GT(glass.rect.min.y, base.rect.min.y) << "the glass is above the base";
  for (const HudItem* item : {&glass, &base}) {
    EXPECT_GE(item->rect.min.x, 0);
    EXPECT_GE(item->rect.min.y, 0);
    EXPECT_LE(item->rect.max.x, 100);
    EXPECT_LE(item->rect.max.y, 200);
    EXPECT_FLOAT_EQ(item->color.a, 0.5f) << "tinted by the Image's colour";
  }
}
