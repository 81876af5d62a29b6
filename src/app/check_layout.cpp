/*
 * Walks a loaded scene's object trees and records widgets that have no usable place on the screen.
 * Outside a Canvas, a widget component is itself a problem; below one, each object is placed
 * within its parent's rectangle and compared with the whole canvas. Meeting a Canvas starts the
 * second kind of walk, with that Canvas's own reference size. Problems are appended to the
 * caller's list in walking order.
 */
#include "app/check_layout.h"

#include <cstdio>

#include "platform/input_widgets.h"
#include "platform/rect_transform.h"
#include "platform/widgets.h"

namespace app {

namespace {

using platform::GameObject;
using platform::ScreenRect;

// Widget components: what a client draws on the screen or a person touches.
bool is_widget_component(const platform::Component& c) {
  return dynamic_cast<const platform::Image*>(&c) != nullptr || dynamic_cast<const platform::Text*>(&c) != nullptr ||
         dynamic_cast<const platform::Button*>(&c) != nullptr || dynamic_cast<const platform::Slider*>(&c) != nullptr ||
         dynamic_cast<const platform::OnScreenStick*>(&c) != nullptr ||
         dynamic_cast<const platform::OnScreenButton*>(&c) != nullptr;
}

// As the pointer router decides, but for a scene not running: every
// component counts, enabled or not.
bool takes_pointers(const GameObject& o) {
  for (const auto& c : o.components()) {
    if ((c->steps() & platform::Component::pointer_step) != 0) return true;
    if (dynamic_cast<const platform::Button*>(c.get()) != nullptr) return true;
    // A slider that is not interactable does not count by itself, whereas a Button counts whatever
    // its state.
    if (const auto* slider = dynamic_cast<const platform::Slider*>(c.get()); slider != nullptr && slider->interactable)
      return true;
  }
  return false;
}

std::string rect_text(const ScreenRect& r) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "[%g, %g]..[%g, %g]", r.min.x, r.min.y, r.max.x, r.max.y);
  return buffer;
}

// Keeps references to the scene name and the problem list, so both must outlive it.
class LayoutChecker {
 public:
  LayoutChecker(const std::string& scene, std::vector<CheckProblem>& out) : scene_(scene), out_(out) {}

  void outside(const GameObject& o) {
    if (const auto* canvas = o.get_component<platform::Canvas>()) {
      enter_canvas(o, *canvas);
      return;
    }
    // One report per object is enough, however many widget components it carries; its children are
    // still visited.
    for (const auto& c : o.components()) {
      if (is_widget_component(*c)) {
        report(o, "a widget outside any Canvas: it has no place on the screen");
        break;
      }
    }
    for (std::size_t i = 0; i < o.child_count(); ++i) outside(o.child(static_cast<std::ptrdiff_t>(i)));
  }

 private:
  void report(const GameObject& o, std::string problem) { out_.push_back({scene_, o.path(), std::move(problem)}); }

  void enter_canvas(const GameObject& o, const platform::Canvas& canvas) {
    const platform::Vec2 reference = canvas.referenceResolution;
    // Written as a negated test so that a NaN side is refused too. The canvas's children are then
    // skipped, as there is no rectangle to place them in.
    if (!(reference.x > 0 && reference.y > 0)) {
      report(o, "the Canvas's referenceResolution needs two sides above 0");
      return;
    }
    const ScreenRect whole{{0, 0}, reference};
    for (std::size_t i = 0; i < o.child_count(); ++i) widget(o.child(static_cast<std::ptrdiff_t>(i)), whole, whole);
  }

  // At the reference resolution a canvas unit is a pixel.
  void widget(const GameObject& o, const ScreenRect& parent, const ScreenRect& whole) {
    if (const auto* canvas = o.get_component<platform::Canvas>()) {
      enter_canvas(o, *canvas);
      return;
    }
    const auto* layout = o.get_component<platform::RectTransform>();
    // An object without a RectTransform passes its parent's rectangle on, so its children are
    // still checked.
    ScreenRect rect = parent;
    if (layout == nullptr) {
      report(o, "a widget without a RectTransform: it has no place on the screen");
    } else {
      rect = platform::place_rect(parent, *layout, 1.0f);
      // Half a unit of slack for layouts written as fractions.
      constexpr float slack = 0.5f;
      // Compared with the canvas, not the parent, so a child may stick out of its parent. On a
      // 1920 wide reference, a right edge at 1920.4 passes and one at 1920.6 is reported.
      if (rect.min.x < whole.min.x - slack || rect.min.y < whole.min.y - slack || rect.max.x > whole.max.x + slack ||
          rect.max.y > whole.max.y + slack) {
        report(o, "lies outside its canvas: " + rect_text(rect) + " on the " + rect_text(whole) + " reference");
      }
      // Separate from the test above: an object can be reported for both.
      if (takes_pointers(o) && (rect.size().x <= 0 || rect.size().y <= 0)) {
        report(o, "takes pointers but is zero-sized (" + rect_text(rect) + "): no finger can reach it");
      }
    }
    for (std::size_t i = 0; i < o.child_count(); ++i) widget(o.child(static_cast<std::ptrdiff_t>(i)), rect, whole);
  }

  const std::string& scene_;
  std::vector<CheckProblem>& out_;
};

}  // namespace

void check_layout(const std::string& scene, const runtime::SceneData& data, std::vector<CheckProblem>& out) {
  LayoutChecker checker(scene, out);
  for (const auto& root : data.roots) checker.outside(*root);
}

}  // namespace app
