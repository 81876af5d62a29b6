/*
 * Turns raw pointer positions into events on widgets. A press searches the live object trees for
 * the topmost widget and stores it with the pointer; later moves and the release use that stored
 * widget instead of searching again. Presses and releases are queued on the world, while a held
 * slider is set at once. When the held pointers change, the touch list is rebuilt from them and
 * handed to the world's input.
 */
#include "runtime/pointer_router.h"

#include <algorithm>

#include "platform/widgets.h"
#include "runtime/world.h"

namespace runtime {

using platform::GameObject;
using platform::ScreenRect;
using platform::Vec2;

namespace {

// Components that do not run are passed over before any test. A running Button counts whatever its
// own settings are, a Slider only while it is interactable.
bool takes_pointer_events(const GameObject& o) {
  for (const auto& c : o.components()) {
    if (!c->runs()) continue;
    if ((c->steps() & platform::Component::pointer_step) != 0) return true;
    if (dynamic_cast<const platform::Button*>(c.get()) != nullptr) return true;
    if (const auto* slider = dynamic_cast<const platform::Slider*>(c.get()); slider != nullptr && slider->interactable)
      return true;
  }
  return false;
}

// Walks the active objects below a canvas in draw order, their rectangles
// computed on the way down, keeping the last widget that takes pointer events
// under `at`: the one drawn on top.
struct HitSearch {
  Vec2 at;
  Vec2 window;
  GameObject* found = nullptr;

  void object(GameObject& o) {
    // Stopping here hides the whole subtree of an inactive object, not just the object.
    if (!o.active_self()) return;
    if (const auto* canvas = o.get_component<platform::Canvas>()) {
      // A canvas's rectangle is the window, wherever it sits in the tree.
      widgets(o, ScreenRect{{0, 0}, window}, platform::canvas_scale(canvas->referenceResolution, window));
      return;
    }
    for (std::size_t i = 0; i < o.child_count(); ++i) object(o.child(static_cast<std::ptrdiff_t>(i)));
  }

  void widgets(GameObject& o, const ScreenRect& rect, float scale) {
    // Tested before the children, so a child that also contains the point replaces its parent. The
    // children are visited even when the point misses this rectangle, since a child may be laid
    // out beyond its parent. The canvas object itself is never a hit.
    if (o.get_component<platform::Canvas>() == nullptr && rect.contains(at) && takes_pointer_events(o)) found = &o;
    for (std::size_t i = 0; i < o.child_count(); ++i) {
      GameObject& child = o.child(static_cast<std::ptrdiff_t>(i));
      if (!child.active_self()) continue;
      if (child.get_component<platform::Canvas>() != nullptr) {
        // A nested canvas starts again from the full window with its own scale, not from the
        // rectangle computed so far.
        object(child);
        continue;
      }
      const auto* layout = child.get_component<platform::RectTransform>();
      widgets(child, layout != nullptr ? platform::place_rect(rect, *layout, scale) : rect, scale);
    }
  }
};

}  // namespace

void PointerRouter::set_screen_size(Vec2 pixels) {
  const InputGate::Scope taped(world_.input_gate(), {InputRecord::Kind::screen_size, 0, pixels});
  // A NaN side fails the comparison too, so the last good size stays.
  if (pixels.x >= 1 && pixels.y >= 1) screen_size_ = pixels;
}

GameObject* PointerRouter::widget_at(Vec2 position) const {
  HitSearch search{position, screen_size_};
  // Kept roots are searched first, so a scene widget under the same point wins over a kept one.
  for (const auto* roots : {&world_.kept_roots(), &world_.scene_roots()}) {
    for (const auto& root : *roots) {
      if (root->alive()) search.object(*root);
    }
  }
  return search.found;
}

GameObject* PointerRouter::down(int pointer_id, Vec2 position) {
  const InputGate::Scope taped(world_.input_gate(), {InputRecord::Kind::pointer_down, pointer_id, position});
  // Ending the earlier press keeps ids unique in pointers_, which find relies on when it returns
  // the first match.
  if (is_down(pointer_id)) up(pointer_id, position);
  GameObject* widget = widget_at(position);
  pointers_.push_back(Pointer{pointer_id, position, widget});
  if (pointer_id < 0) world_.input().set_mouse_position(position);
  publish_touches();
  if (widget != nullptr) {
    world_.queue_pointer_down(*widget, {pointer_id, position});
    follow_slider(pointers_.back());
  }
  return widget;
}

void PointerRouter::move(int pointer_id, Vec2 position) {
  const InputGate::Scope taped(world_.input_gate(), {InputRecord::Kind::pointer_move, pointer_id, position});
  // Done before the lookup, so the mouse position follows a mouse with no button held.
  if (pointer_id < 0) world_.input().set_mouse_position(position);
  Pointer* pointer = find(pointer_id);
  if (pointer == nullptr) return;
  pointer->position = position;
  publish_touches();
  follow_slider(*pointer);
}

void PointerRouter::up(int pointer_id, Vec2 position) {
  const InputGate::Scope taped(world_.input_gate(), {InputRecord::Kind::pointer_up, pointer_id, position});
  Pointer* pointer = find(pointer_id);
  if (pointer == nullptr) return;
  pointer->position = position;
  if (pointer_id < 0) world_.input().set_mouse_position(position);
  // Copied because the erase below destroys the entry that `pointer` refers to.
  const platform::Ref<GameObject> widget = pointer->widget;
  pointers_.erase(pointers_.begin() + (pointer - pointers_.data()));
  publish_touches();
  GameObject* target = widget.get();
  if (target == nullptr) return;
  // A press is a click only if it ends on the button it began on: sliding off
  // is how a person takes a press back.
  const auto rect = platform::screen_rect(*target, screen_size_);
  const bool click =
      target->get_component<platform::Button>() != nullptr && rect.has_value() && rect->contains(position);
  world_.queue_pointer_up(*target, {pointer_id, position}, click);
}

void PointerRouter::release_all() {
  const InputGate::Scope taped(world_.input_gate(), {InputRecord::Kind::release_all});
  while (!pointers_.empty()) {
    Pointer& last = pointers_.back();
    const platform::Ref<GameObject> widget = last.widget;
    const platform::PointerEvent event{last.id, last.position};
    pointers_.pop_back();
    if (GameObject* target = widget.get()) world_.queue_pointer_up(*target, event);
  }
  publish_touches();
}

GameObject* PointerRouter::holder(int pointer_id) const {
  const Pointer* pointer = find(pointer_id);
  return pointer != nullptr ? pointer->widget.get() : nullptr;
}

bool PointerRouter::is_down(int pointer_id) const { return find(pointer_id) != nullptr; }

PointerRouter::Pointer* PointerRouter::find(int pointer_id) {
  for (Pointer& p : pointers_) {
    if (p.id == pointer_id) return &p;
  }
  return nullptr;
}

const PointerRouter::Pointer* PointerRouter::find(int pointer_id) const {
  return const_cast<PointerRouter*>(this)->find(pointer_id);
}

// A slider follows its pointer along its width, as a thumb drags the handle.
void PointerRouter::follow_slider(const Pointer& pointer) const {
  GameObject* widget = pointer.widget.get();
  if (widget == nullptr) return;
  auto* slider = widget->get_component<platform::Slider>();
  if (slider == nullptr || !slider->runs() || !slider->interactable) return;
  const auto rect = platform::screen_rect(*widget, screen_size_);
  if (!rect || rect->size().x <= 0) return;
  // With a rectangle from x 100 to 300, a pointer at 150 gives t = 0.25, so a slider from 0 to 10
  // is set to 2.5; a pointer at 400 is clamped to t = 1. The width check above keeps this from
  // dividing by zero.
  const float t = platform::clamp01((pointer.position.x - rect->min.x) / rect->size().x);
  slider->set_value_from_user(platform::lerp(slider->minValue, slider->maxValue, t));
}

void PointerRouter::publish_touches() {
  touches_.clear();
  for (const Pointer& p : pointers_) {
    if (p.id >= 0) touches_.push_back({p.id, p.position});
  }
  world_.input().assign_touches(touches_);
}

}  // namespace runtime
