#include "client/hud/hud_layout.h"

#include <algorithm>

#include "client/input/input_layer.h"
#include "platform/game_object.h"
#include "platform/input_widgets.h"
#include "platform/widgets.h"
#include "runtime/pointer_router.h"

namespace client {

namespace {

using platform::Color;
using platform::GameObject;
using platform::ScreenRect;
using platform::Vec2;

template <class T>
const T* running(const GameObject& object) {
  const T* c = object.get_component<T>();
  return c != nullptr && c->runs() ? c : nullptr;
}

Color shade(Color c, float by) { return {c.r * by, c.g * by, c.b * by, c.a}; }

// The pointers a person can have down at once: the mouse, ten fingers, and
// the keyboard's taps.
constexpr int kPointerIds[] = {kMousePointer, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, kKeyTapPointer};

}  // namespace

bool HudLayout::held(const GameObject& object) const {
  if (pointers_ == nullptr) return false;
  for (const int id : kPointerIds) {
    if (pointers_->holder(id) == &object) return true;
  }
  return false;
}

void HudLayout::build(const std::vector<const GameObject*>& canvases, Vec2 window,
                      const runtime::PointerRouter* pointers) {
  items_.clear();
  pointers_ = pointers;
  for (const GameObject* canvas_object : canvases) {
    const auto* canvas = canvas_object->get_component<platform::Canvas>();
    const float scale = platform::canvas_scale(canvas->referenceResolution, window);
    if (scale <= 0) continue;
    walk(*canvas_object, ScreenRect{{0, 0}, window}, scale);
  }
}

void HudLayout::walk(const GameObject& object, const ScreenRect& parent, float scale) {
  if (!object.active_self()) return;
  const auto* layout = object.get_component<platform::RectTransform>();
  const ScreenRect rect = layout != nullptr ? platform::place_rect(parent, *layout, scale) : parent;
  add_widget(object, rect, scale);
  for (std::size_t i = 0; i < object.child_count(); ++i)
    walk(object.child(static_cast<std::ptrdiff_t>(i)), rect, scale);
}

void HudLayout::add_widget(const GameObject& object, const ScreenRect& rect, float scale) {
  const GameObject* parent = object.parent();
  const auto* stick = running<platform::OnScreenStick>(object);
  const auto* knob_of = parent != nullptr ? running<platform::OnScreenStick>(*parent) : nullptr;
  if (const auto* image = running<platform::Image>(object)) {
    Color color = image->color;
    if (const auto* button = running<platform::Button>(object)) {
      if (!button->interactable) {
        color = shade(color, 0.5f);
        color.a *= 0.6f;
      } else if (held(object)) {
        color = shade(color, 0.65f);
      }
    }
    ScreenRect at = rect;
    if (knob_of != nullptr) {
      // The knob follows the stick's deflection, as far as the stick's radius.
      const Vec2 offset = knob_of->value() * knob_of->radius;
      at.min += offset;
      at.max += offset;
    }
    if (held(object) && running<platform::OnScreenButton>(object) != nullptr) color = shade(color, 0.65f);
    const bool round = stick != nullptr || knob_of != nullptr;
    if (color.a > 0) items_.push_back({round ? HudItem::Kind::disc : HudItem::Kind::rect, at, color, nullptr, 0, &object});
  }
  if (const auto* slider = running<platform::Slider>(object)) {
    const float span = slider->maxValue - slider->minValue;
    const float f = span > 0 ? std::clamp((slider->value - slider->minValue) / span, 0.0f, 1.0f) : 0.0f;
    const float h = rect.size().y;
    const ScreenRect track{{rect.min.x, rect.min.y + h * 0.35f}, {rect.max.x, rect.max.y - h * 0.35f}};
    items_.push_back({HudItem::Kind::rect, track, {0.15f, 0.15f, 0.18f, 0.9f}, nullptr, 0, &object});
    ScreenRect fill = track;
    fill.max.x = track.min.x + track.size().x * f;
    items_.push_back({HudItem::Kind::rect, fill, {0.75f, 0.1f, 0.1f, 1.0f}, nullptr, 0, &object});
    const float x = fill.max.x;
    const ScreenRect handle{{x - h * 0.5f, rect.min.y}, {x + h * 0.5f, rect.max.y}};
    items_.push_back({HudItem::Kind::disc, handle, {0.9f, 0.9f, 0.9f, 1.0f}, nullptr, 0, &object});
  }
  if (const auto* text = running<platform::Text>(object); text != nullptr && !text->text.empty() && text->color.a > 0) {
    items_.push_back({HudItem::Kind::text, rect, text->color, &text->text, kTextCanvasUnits * scale, &object});
  }
}

}  // namespace client
