/*
 * Flattens the widget trees of the canvases into a list of rectangles, discs and texts, where a
 * later item lies over an earlier one. build() empties the list and walks each canvas from the
 * top, placing every active object in its parent's rectangle before add_widget() turns its running
 * components into items. add_caption() reads the finished list to find a free place, so it has to
 * come after build(). Items keep pointers to the widgets and views of their strings, so those must
 * stay alive and unchanged while the list is in use.
 */
#include "client/hud/hud_layout.h"

#include <algorithm>

#include "client/hud/sprite_styles.h"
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

// Null for a component that is absent as well as for one that does not run, so callers need a
// single test.
template <class T>
const T* running(const GameObject& object) {
  const T* c = object.get_component<T>();
  return c != nullptr && c->runs() ? c : nullptr;
}

// What a finger presses: a button, the stick or a held button.
bool pressable(const GameObject& object) {
  return running<platform::Button>(object) != nullptr || running<platform::OnScreenStick>(object) != nullptr ||
         running<platform::OnScreenButton>(object) != nullptr;
}

Color shade(Color c, float by) { return {c.r * by, c.g * by, c.b * by, c.a}; }

// The pointers a person can have down at once: the mouse, ten fingers, and
// the keyboard's taps.
constexpr int kPointerIds[] = {kMousePointer, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, kKeyTapPointer};

}  // namespace

// Compares by address, so only the very object a pointer holds counts, not its parent or children.
// Without a router nothing is held.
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
  // Each object must carry a Canvas component: it is used without a null check.
  for (const GameObject* canvas_object : canvases) {
    const auto* canvas = canvas_object->get_component<platform::Canvas>();
    const float scale = platform::canvas_scale(canvas->referenceResolution, window);
    if (scale <= 0) continue;
    walk(*canvas_object, ScreenRect{{0, 0}, window}, scale);
  }
}

void HudLayout::add_caption(std::string_view text, Vec2 window) {
  if (text.empty()) return;
  // At the bottom between the thumbs, a band of a sixteenth of the screen's
  // height and 60% of its width, raised above any shown button, stick or held
  // button it would cover (a story slide's Continue, a panel's row).
  const float h = window.y / 16.0f;
  ScreenRect band{{window.x * 0.2f, window.y * 0.02f}, {window.x * 0.8f, window.y * 0.02f + h}};
  // Goes over the whole list again after a move, because the raised band may now cover an item
  // already passed. A window 720 high gives a band 45 high from 14.4; a button reaching up to 90
  // lifts it to 90 + 11.25 = 101.25. That puts the band over the button's top, so the same button
  // cannot push it twice.
  for (bool moved = true; moved;) {
    moved = false;
    for (const HudItem& item : items_) {
      // Only plates count, so a frame or a label does not push the band, nor does a button whose
      // fill is fully transparent, as it has no plate in the list.
      if (!item.body || item.widget == nullptr || !pressable(*item.widget)) continue;
      if (band.overlaps(item.rect)) {
        band.min.y = item.rect.max.y + h * 0.25f;
        band.max.y = band.min.y + h;
        moved = true;
      }
    }
  }
  items_.push_back({HudItem::Kind::rect, band, {0.0f, 0.0f, 0.0f, 0.7f}, {}, 0, nullptr, false});
  items_.push_back({HudItem::Kind::text, band, {1.0f, 1.0f, 0.85f, 1.0f}, text, h * 0.6f, nullptr, false});
}

void HudLayout::walk(const GameObject& object, const ScreenRect& parent, float scale) {
  // Stops the whole subtree, which is why asking each object about itself alone is enough below
  // the canvas.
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
    const SpriteStyle style = style_for(image->sprite);
    // The Image's colour tints its sprite's look.
    Color fill = style.fill * image->color;
    Color border = style.border * image->color;
    float state = 1.0f;
    if (const auto* button = running<platform::Button>(object)) {
      // Locked wins over held for a Button: half as bright, with fill and frame at 60% of their
      // alpha, so a plate of 0.94 ends at 0.564.
      if (!button->interactable) {
        state = 0.5f;
        fill.a *= 0.6f;
        border.a *= 0.6f;
      } else if (held(object)) {
        state = 0.65f;
      }
    }
    if (held(object) && running<platform::OnScreenButton>(object) != nullptr) state = 0.65f;
    fill = shade(fill, state);
    ScreenRect at = rect;
    if (knob_of != nullptr) {
      // The knob follows the stick's deflection, as far as the stick's radius.
      const Vec2 offset = knob_of->value() * knob_of->radius;
      at.min += offset;
      at.max += offset;
    }
    const bool round = style.disc || stick != nullptr || knob_of != nullptr;
    const auto kind = round ? HudItem::Kind::disc : HudItem::Kind::rect;
    const float frame = style.border_units * scale;
    // The frame is a full shape laid under the plate, which is then drawn smaller on top: 3 units
    // at a scale of 2 leave 6 pixels on each side. The shrunken rectangle also places the marks
    // and the label, keeping them inside the frame.
    if (border.a > 0 && frame > 0) {
      items_.push_back({kind, at, border, {}, 0, &object, false});
      at.min += Vec2(frame);
      at.max -= Vec2(frame);
    }
    if (fill.a > 0) items_.push_back({kind, at, fill, {}, 0, &object, true});
    const Vec2 size = at.size();
    for (const SpriteMark& mark : style.marks) {
      const ScreenRect r{at.min + mark.min * size, at.min + mark.max * size};
      const Color c = shade(mark.color * image->color, state);
      items_.push_back({mark.disc ? HudItem::Kind::disc : HudItem::Kind::rect, r, c, {}, 0, &object, false});
    }
    // The label keeps its item even when the plate's fill is transparent, but at alpha 0, so it
    // disappears with the plate.
    if (!style.label.empty())
      items_.push_back({HudItem::Kind::text,
                        at,
                        {1, 1, 1, fill.a > 0 ? 1.0f : 0.0f},
                        style.label,
                        kTextCanvasUnits * scale,
                        &object,
                        false});
  }
  if (const auto* slider = running<platform::Slider>(object)) {
    const float span = slider->maxValue - slider->minValue;
    // An empty or reversed range would divide by zero or turn the bar round, so it reads as 0.
    // With a range of 0 to 10, a value of 2.5 gives 0.25, which fills 50 pixels of a track 200
    // wide.
    const float f = span > 0 ? std::clamp((slider->value - slider->minValue) / span, 0.0f, 1.0f) : 0.0f;
    const float h = rect.size().y;
    const ScreenRect track{{rect.min.x, rect.min.y + h * 0.35f}, {rect.max.x, rect.max.y - h * 0.35f}};
    items_.push_back({HudItem::Kind::rect, track, {0.15f, 0.15f, 0.18f, 0.9f}, {}, 0, &object, false});
    ScreenRect fill = track;
    fill.max.x = track.min.x + track.size().x * f;
    items_.push_back({HudItem::Kind::rect, fill, {0.75f, 0.1f, 0.1f, 1.0f}, {}, 0, &object, false});
    const float x = fill.max.x;
    // A square as wide as the slider is high, centred on the end of the fill, so at either limit
    // half of it sticks out past the track.
    const ScreenRect handle{{x - h * 0.5f, rect.min.y}, {x + h * 0.5f, rect.max.y}};
    items_.push_back({HudItem::Kind::disc, handle, {0.9f, 0.9f, 0.9f, 1.0f}, {}, 0, &object, false});
  }
  if (const auto* text = running<platform::Text>(object); text != nullptr && !text->text.empty() && text->color.a > 0) {
    items_.push_back({HudItem::Kind::text, rect, text->color, text->text, kTextCanvasUnits * scale, &object, false});
  }
}

}  // namespace client
