// A stand-in for the engine's pointer routing (runtime/pointer_router.h)
// until the engine's own lands: topmost widget by layout, a pointer keeps its
// widget until it lifts, a button clicks when released inside it.
#include <algorithm>

#include "platform/input_widgets.h"
#include "platform/registry.h"
#include "platform/widgets.h"
#include "runtime/pointer_router.h"
#include "runtime/world.h"

namespace runtime {

namespace {

// Components that are no longer alive or not running are skipped, so a widget whose only control
// is switched off lets the pointer fall through to whatever lies beneath. The four platform types
// are found by dynamic_cast; two further classes are known here only by class name.
bool takes_pointers(const platform::GameObject& o) {
  for (const auto& c : o.components()) {
    if (!c->alive() || !c->runs()) continue;
    if (dynamic_cast<const platform::Button*>(c.get()) || dynamic_cast<const platform::Slider*>(c.get()) ||
        dynamic_cast<const platform::OnScreenStick*>(c.get()) ||
        dynamic_cast<const platform::OnScreenButton*>(c.get()))
      return true;
    const std::string& name = c->class_info() != nullptr ? c->class_info()->name() : std::string();
    if (name == "FixedTouchField" || name == "FixedButton") return true;
  }
  return false;
}

// Walks parent before children and siblings in order, overwriting the hit each time, so what
// remains in found is the last match in hierarchy order. An inactive object hides its whole
// subtree, while an active one that takes no pointers still has its children searched.
void topmost(const platform::GameObject& o, platform::Vec2 window, platform::Vec2 p, platform::GameObject*& found) {
  if (!o.active_self()) return;
  if (takes_pointers(o)) {
    if (auto r = platform::screen_rect(o, window); r && r->contains(p)) found = const_cast<platform::GameObject*>(&o);
  }
  for (std::size_t i = 0; i < o.child_count(); ++i) topmost(o.child(static_cast<std::ptrdiff_t>(i)), window, p, found);
}

}  // namespace

void PointerRouter::set_screen_size(platform::Vec2 pixels) {
  // Sizes under one pixel are ignored and the last usable size stays in force.
  if (pixels.x >= 1 && pixels.y >= 1) screen_size_ = pixels;
}

platform::GameObject* PointerRouter::widget_at(platform::Vec2 position) const {
  platform::GameObject* found = nullptr;
  // Both walks share one result, so a hit among the scene's roots replaces one among the kept
  // roots.
  for (const auto& r : world_.kept_roots()) topmost(*r, screen_size_, position, found);
  for (const auto& r : world_.scene_roots()) topmost(*r, screen_size_, position, found);
  return found;
}

platform::GameObject* PointerRouter::down(int id, platform::Vec2 position) {
  // A second press with the same id lifts the first, which keeps ids unique in pointers_, as find
  // relies on.
  if (is_down(id)) up(id, position);
  platform::GameObject* w = widget_at(position);
  // Recorded even when no widget was hit, so the touch is still published.
  pointers_.push_back({id, position, w});
  if (w != nullptr) world_.queue_pointer_down(*w, {id, position});
  if (id < 0) world_.input().set_mouse_position(position);
  publish_touches();
  return w;
}

void PointerRouter::move(int id, platform::Vec2 position) {
  // Negative ids are the mouse, whose position is updated even with no button held.
  if (id < 0) world_.input().set_mouse_position(position);
  Pointer* p = find(id);
  if (p == nullptr) return;
  p->position = position;
  follow_slider(*p);
  publish_touches();
}

void PointerRouter::up(int id, platform::Vec2 position) {
  Pointer* p = find(id);
  if (p == nullptr) return;
  p->position = position;
  if (p->widget) {
    world_.queue_pointer_up(*p->widget, {id, position});
    auto r = platform::screen_rect(*p->widget, screen_size_);
    // The click is queued after the pointer-up, and only for a Button with a rectangle containing
    // the release point.
    if (p->widget->get_component<platform::Button>() != nullptr && r && r->contains(position))
      world_.queue_click(*p->widget);
  }
  // Erasing invalidates p, so everything that needs the widget comes before this.
  pointers_.erase(pointers_.begin() + (p - pointers_.data()));
  publish_touches();
}

void PointerRouter::release_all() {
  while (!pointers_.empty()) up(pointers_.back().id, pointers_.back().position);
}

platform::GameObject* PointerRouter::holder(int id) const {
  const Pointer* p = find(id);
  return p != nullptr && p->widget ? p->widget.get() : nullptr;
}

bool PointerRouter::is_down(int id) const { return find(id) != nullptr; }

PointerRouter::Pointer* PointerRouter::find(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

const PointerRouter::Pointer* PointerRouter::find(int id) const {
  for (const Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

void PointerRouter::follow_slider(const Pointer& p) const {
  if (!p.widget) return;
  auto* slider = p.widget->get_component<platform::Slider>();
  auto r = platform::screen_rect(*p.widget, screen_size_);
  if (slider == nullptr || !r || r->size().x <= 0) return;
  // For a rectangle starting at x 100 and 200 wide, a pointer at 150 gives 0.25, which on a slider
  // from 0 to 10 sets 2.5. Past either end the value stays at the limit.
  const float f = std::clamp((p.position.x - r->min.x) / r->size().x, 0.0f, 1.0f);
  slider->set_value_from_user(slider->minValue + f * (slider->maxValue - slider->minValue));
}

void PointerRouter::publish_touches() {
  // The whole list is rebuilt and replaced at each change; the mouse is left out.
  std::vector<platform::Touch> touches;
  for (const Pointer& p : pointers_)
    if (p.id >= 0) touches.push_back({p.id, p.position});
  world_.input().set_touches(std::move(touches));
}

}  // namespace runtime
