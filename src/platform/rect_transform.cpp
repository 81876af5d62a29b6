/*
 * Turns a widget's anchors into a pixel rectangle by walking the object tree. A lookup climbs to
 * the nearest canvas, whose scale is computed once; recursion then places each ancestor's
 * rectangle from the canvas down to the widget. Nothing is cached, so each query repeats the walk
 * and sees current field values.
 */
#include "platform/rect_transform.h"

#include <algorithm>

#include "platform/registry.h"

namespace platform {

void Canvas::describe(ClassBuilder<Canvas>& c) {
  c.summary("The root of a screen layout: its reference resolution, scaled to the window by the smaller factor");
  c.field("referenceResolution", &Canvas::referenceResolution);
}

void RectTransform::describe(ClassBuilder<RectTransform>& c) {
  c.summary("A widget's place on its canvas: anchors, pivot, position and size in reference pixels");
  c.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("size", &RectTransform::size);
}

float canvas_scale(Vec2 reference, Vec2 window) {
  // Written so that NaN sides fail the test too.
  if (!(reference.x > 0 && reference.y > 0 && window.x > 0 && window.y > 0)) return 0.0f;
  return std::min(window.x / reference.x, window.y / reference.y);
}

ScreenRect place_rect(const ScreenRect& parent, const RectLayout& rect, float scale) {
  const Vec2 span = parent.size();
  // Anchors are fractions of a span already in pixels, so only size and anchoredPosition get
  // multiplied by scale.
  const Vec2 anchor_min = parent.min + rect.anchorMin * span;
  const Vec2 anchor_max = parent.min + rect.anchorMax * span;
  // A negative size (anchors crossed, or a margin wider than the span) is an
  // empty rectangle at its pivot, never an inside-out one that would contain nothing yet draw.
  const Vec2 size = glm::max(anchor_max - anchor_min + rect.size * scale, Vec2(0, 0));
  // With default fields, a 1920x1080 parent and scale 1.5, the anchor point is (960, 540), size is
  // 150x150, and the result runs from (885, 465) to (1035, 615).
  const Vec2 anchor_point = anchor_min + (anchor_max - anchor_min) * rect.pivot;
  const Vec2 pivot_point = anchor_point + rect.anchoredPosition * scale;
  ScreenRect out;
  out.min = pivot_point - size * rect.pivot;
  out.max = out.min + size;
  return out;
}

Canvas* canvas_of(const GameObject& object) {
  for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
    if (auto* canvas = o->get_component<Canvas>()) return canvas;
  }
  return nullptr;
}

namespace {
// The rectangle of `object`, its canvas's being `canvas_rect`.
ScreenRect rect_below(const GameObject& object, const GameObject& canvas_object, const ScreenRect& canvas_rect,
                      float scale) {
  // Ends the recursion before any RectTransform on the canvas object is read. canvas_object must
  // be the object or an ancestor, since parent() is dereferenced unchecked below.
  if (&object == &canvas_object) return canvas_rect;
  const ScreenRect parent = rect_below(*object.parent(), canvas_object, canvas_rect, scale);
  const auto* rect = object.get_component<RectTransform>();
  return rect != nullptr ? place_rect(parent, *rect, scale) : parent;
}
}  // namespace

std::optional<ScreenRect> screen_rect(const GameObject& widget, Vec2 window) {
  const Canvas* canvas = canvas_of(widget);
  if (canvas == nullptr) return std::nullopt;
  // A zero scale, as from a zero reference side, drops offsets and sizes, but anchor spans still
  // follow the window.
  const float scale = canvas_scale(canvas->referenceResolution, window);
  const ScreenRect whole{{0, 0}, window};
  return rect_below(widget, canvas->game_object(), whole, scale);
}

}  // namespace platform
