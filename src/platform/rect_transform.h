#pragma once
// Screen layout of widgets. A Canvas is the root of a screen's widgets; every
// object below it carries a RectTransform that places its rectangle inside its
// parent's. Widgets are drawn in hierarchy order (depth first, a parent before
// its children, siblings in order), so a later widget is drawn over an earlier
// one and is the one a pointer finds first.
//
// Coordinates, everywhere in this file and in pointer events: screen pixels
// with the origin at the window's bottom-left corner, x right, y up (a client
// whose window system counts y downward flips it in its input layer). Canvas
// units are the pixels of the canvas's reference resolution.
//
// Scaling rule (the smaller factor): a canvas is scaled by
//   scale = min(window.x / referenceResolution.x, window.y / referenceResolution.y)
// pixels per canvas unit, and its rectangle is the whole window, which is
// window / scale canvas units: at least the reference resolution in both
// directions. A layout made for the reference resolution therefore fits on
// any window; on a wider (or taller) one the extra room goes to the sides
// (or top and bottom), where widgets anchored to an edge follow it.

#include <optional>

#include "platform/component.h"
#include "platform/math.h"

namespace platform {

template <class T>
class ClassBuilder;

/// The root of a screen's widgets (the HUD, a menu). Landscape.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280, 720};  // canvas units of the design [Limit: > 0 each]
  static void describe(ClassBuilder<Canvas>& c);
};

/// A widget's place in its parent's rectangle, in canvas units.
///
/// The anchors are two corners given as fractions of the parent's rectangle
/// ((0, 0) its bottom-left, (1, 1) its top-right). The widget's size is the
/// span between them plus `size`; its `pivot` (a fraction of its own
/// rectangle) sits `anchoredPosition` away from the point of the anchors' span
/// that lies at the pivot's fractions. So, with both anchors at one point,
/// `size` is the size and `anchoredPosition` the offset of the pivot from that
/// point; with anchors (0, 0) and (1, 1), `size` (0, 0) fills the parent and
/// (-20, -20) leaves a margin of 10 all round. Rotation and scale of widget
/// objects are not part of the layout.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};   // parent fractions, 0..1 (may lie outside for overhangs)
  Vec2 anchorMax{0.5f, 0.5f};   // parent fractions, each >= anchorMin's
  Vec2 pivot{0.5f, 0.5f};       // own fractions: (0, 0) bottom-left, (0.5, 0.5) centre
  Vec2 anchoredPosition{0, 0};  // canvas units from the anchor point to the pivot
  Vec2 size{100, 100};          // canvas units added to the anchors' span [Limit: span + size >= 0]
  static void describe(ClassBuilder<RectTransform>& c);
};

/// A RectTransform's fields as a value, for the pure layout function.
struct RectLayout {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 size{100, 100};
  static RectLayout of(const RectTransform& r) {
    return {r.anchorMin, r.anchorMax, r.pivot, r.anchoredPosition, r.size};
  }
};

/// An axis-aligned rectangle in screen pixels (y up). Contains its min edge,
/// not its max edge, so that abutting widgets never both claim a pixel.
struct ScreenRect {
  Vec2 min{0, 0};
  Vec2 max{0, 0};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  /// Whether the two share area (rects that only abut do not).
  bool overlaps(const ScreenRect& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
  }
  bool operator==(const ScreenRect&) const = default;
};

/// Pixels per canvas unit for a canvas of `reference` units on a window of
/// `window` pixels (the smaller factor); 0 when either has a zero or negative
/// side.
float canvas_scale(Vec2 reference, Vec2 window);

/// The rectangle of a widget laid out by `rect` inside `parent` (pixels), on
/// a canvas of `scale` pixels per canvas unit.
ScreenRect place_rect(const ScreenRect& parent, const RectLayout& rect, float scale);
inline ScreenRect place_rect(const ScreenRect& parent, const RectTransform& rect, float scale) {
  return place_rect(parent, RectLayout::of(rect), scale);
}

/// The screen rectangle of `widget` on a window of `window` pixels: its
/// RectTransform placed inside its parent's rectangle, up to the nearest
/// Canvas above it (whose rectangle is the window). An object on the way
/// without a RectTransform takes its parent's rectangle. None when `widget`
/// has no Canvas at or above it. Pure: reads the tree, writes nothing.
std::optional<ScreenRect> screen_rect(const GameObject& widget, Vec2 window);

/// The nearest Canvas on `object` or above it, or nullptr.
Canvas* canvas_of(const GameObject& object);

}  // namespace platform
