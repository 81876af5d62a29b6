// Widget layout: the canvas's scale and each widget's screen rectangle.

#include <gtest/gtest.h>

#include "platform/rect_transform.h"
#include "support/world_fixture.h"

namespace {

using platform::RectLayout;
using platform::ScreenRect;
using platform::Vec2;

// Compares the four edges one by one, to a thousandth of a pixel, so a failure names the edge that
// is off. EXPECT rather than ASSERT lets the remaining edges be checked too.
void expect_rect(const ScreenRect& got, const ScreenRect& want) {
  EXPECT_NEAR(got.min.x, want.min.x, 1e-3f);
  EXPECT_NEAR(got.min.y, want.min.y, 1e-3f);
  EXPECT_NEAR(got.max.x, want.max.x, 1e-3f);
  EXPECT_NEAR(got.max.y, want.max.y, 1e-3f);
}

// The scale is the smaller of width over reference width and height over reference height. For
// 2340x1080 these are 1.83 and 1.5, so 1.5 wins; with 1.83 the 720 units of height would need 1316
// pixels.
TEST(CanvasScale, TakesTheSmallerFactorSoTheReferenceAlwaysFits) {
  struct Case {
    const char* name;
    Vec2 window;
    float scale;
  } const cases[] = {
      {"the reference itself", {1280, 720}, 1.0f},
      {"twice as large", {2560, 1440}, 2.0f},
      {"a wide phone: height decides", {2340, 1080}, 1.5f},
      {"a 4:3 tablet: width decides", {1024, 768}, 0.8f},
      {"a portrait window: width decides", {720, 1280}, 0.5625f},
      {"no window", {0, 720}, 0.0f},
      {"a negative side", {1280, -1}, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(platform::canvas_scale({1280, 720}, c.window), c.scale);
  }
  // A zero reference side would be a division by zero, and NaN fails ordinary comparisons; both
  // must come out as exactly 0, like an unusable window.
  EXPECT_EQ(platform::canvas_scale({0, 720}, {1280, 720}), 0.0f);
  EXPECT_EQ(platform::canvas_scale({1280, 720}, {std::nanf(""), 720}), 0.0f);
}

// All five arguments are Vec2 and are passed on by position, so two swapped by mistake would still
// compile.
RectLayout rect(Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot, Vec2 position, Vec2 size) {
  return {anchor_min, anchor_max, pivot, position, size};
}

// The anchors pick points in the parent, the position moves the pivot from there, and the size is
// added to the span between the anchors. Top-right case: the anchor is (500, 250), the offset puts
// the pivot at (480, 240), and a size of 50 x 30 reaches back to (430, 210).
TEST(PlaceRect, AnchorsPivotPositionAndSizeInCanvasUnits) {
  // A parent that does not start at the origin, so that offsets from it show.
  const ScreenRect parent{{100, 50}, {500, 250}};  // 400 x 200 pixels
  struct Case {
    const char* name;
    RectLayout rect;
    // Pixels per canvas unit. The parent is already in pixels, so only position and size are
    // multiplied.
    float scale;
    ScreenRect want;
  } const cases[] = {
      {"centred, fixed size",
       rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}),
       1,
       {{250, 130}, {350, 170}}},
      {"the scale applies to size and position",
       rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {100, 40}),
       2,
       {{220, 110}, {420, 190}}},
      {"bottom-left corner, pivot bottom-left",
       rect({0, 0}, {0, 0}, {0, 0}, {20, 10}, {50, 30}),
       1,
       {{120, 60}, {170, 90}}},
      {"top-right corner, pivot top-right, offset inward",
       rect({1, 1}, {1, 1}, {1, 1}, {-20, -10}, {50, 30}),
       1,
       {{430, 210}, {480, 240}}},
      {"stretched: size 0 fills the parent", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), 1, parent},
      {"stretched with a margin of 10",
       rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}),
       1,
       {{110, 60}, {490, 240}}},
      {"a bar across the bottom, 30 high", rect({0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 30}), 1, {{100, 50}, {500, 80}}},
      {"a margin wider than the span is empty, not inside out",
       rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-1000, 0}),
       1,
       {{300, 50}, {300, 250}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_rect(platform::place_rect(parent, c.rect, c.scale), c.want);
  }
}

// With the max edge left out, two rectangles sharing an edge never both claim a point on it, and
// an empty rectangle contains nothing.
TEST(ScreenRect, ContainsItsMinEdgeNotItsMax) {
  const ScreenRect r{{10, 20}, {30, 40}};
  EXPECT_TRUE(r.contains({10, 20}));
  EXPECT_TRUE(r.contains({29.9f, 39.9f}));
  EXPECT_FALSE(r.contains({30, 25}));
  EXPECT_FALSE(r.contains({15, 40}));
  EXPECT_FALSE(r.contains({9.9f, 25}));
  // The outer parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  EXPECT_FALSE((ScreenRect{{5, 5}, {5, 5}}.contains({5, 5})));
}

TEST(ScreenRectOfWidget, NestsInsideParentsUpToTheCanvasWhichIsTheWindow) {
  support::WorldFixture f;
  f.open(R"({"format": 1, "objects": [
    {"name": "HUD", "position": [7, 7, 7], "components": [{"class": "Canvas", "fields": {"referenceResolution": [1280, 720]}}],
     "children": [
      {"name": "Panel", "components": [{"class": "RectTransform", "fields": {
         "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-200, -100]}}],
       "children": [
        {"name": "Group", "children": [
          {"name": "OK", "components": [{"class": "RectTransform", "fields": {
             "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-10, 10], "size": [120, 60]}}]}]}]}]},
    {"name": "Loose", "components": [{"class": "RectTransform"}]}]})");
  // On the reference window: the panel leaves 100 and 50 all round.
  expect_rect(*platform::screen_rect(f.object("HUD/Panel"), {1280, 720}), {{100, 50}, {1180, 670}});
  // "Group" has no rect: it passes its parent's on.
  expect_rect(*platform::screen_rect(f.object("HUD/Panel/Group"), {1280, 720}), {{100, 50}, {1180, 670}});
  // The anchor is the panel's bottom-right corner, (1180, 50); the offset moves the pivot to
  // (1170, 60), and the button extends 120 left and 60 up from it.
  expect_rect(*platform::screen_rect(f.object("HUD/Panel/Group/OK"), {1280, 720}), {{1050, 60}, {1170, 120}});
  // A wide phone, 2340x1080: scale 1.5, the window 1560 canvas units wide;
  // the panel's margins stay 150 and 75 pixels and the button keeps to its corner.
  expect_rect(*platform::screen_rect(f.object("HUD/Panel"), {2340, 1080}), {{150, 75}, {2190, 1005}});
  expect_rect(*platform::screen_rect(f.object("HUD/Panel/Group/OK"), {2340, 1080}), {{1995, 90}, {2175, 180}});
  // The canvas itself is the window, wherever its object stands in the world.
  expect_rect(*platform::screen_rect(f.object("HUD"), {800, 600}), {{0, 0}, {800, 600}});
  // A RectTransform with no Canvas above it has no window to be laid out in, so the result is
  // empty rather than a zero rectangle.
  EXPECT_FALSE(platform::screen_rect(f.object("Loose"), {1280, 720}).has_value());
  // Comparing addresses shows that the search climbs past Group and Panel to the scene's own
  // Canvas component.
  EXPECT_EQ(platform::canvas_of(f.object("HUD/Panel/Group/OK")), &f.component<platform::Canvas>("HUD"));
  EXPECT_EQ(platform::canvas_of(f.object("Loose")), nullptr);
}

}  // namespace
