#pragma once
// The HUD of a frame as a list of flat things to draw, from the widgets and
// their laid-out rectangles: images as filled rectangles of their colour,
// buttons shaded by their state (held, locked), sliders as a track, a fill
// and a handle, the on-screen stick as a disc with its knob pushed where the
// stick is deflected, and texts in their rectangles. Draw order is hierarchy
// order, canvas after canvas in scene order. Knows no GL: the renderer draws
// the list, and tests compute where things are from it.

#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/rect_transform.h"

namespace runtime {
class PointerRouter;
}
namespace platform {
class GameObject;
}

namespace client {

struct HudItem {
  enum class Kind { rect, disc, text };
  Kind kind = Kind::rect;
  platform::ScreenRect rect;
  platform::Color color{1, 1, 1, 1};
  std::string_view text;  // Kind::text: the widget's own string or a sprite's label, valid for the frame
  float text_pixels = 0;  // Kind::text: the largest letter height, shrunk to fit the rect
  const platform::GameObject* widget = nullptr;
  bool body = false;  // the widget's own plate (not a frame, a track or a label)
};

/// Letter height of a text in canvas units, at most: the rest is fitting.
inline constexpr float kTextCanvasUnits = 30.0f;

class HudLayout {
 public:
  /// Lays out `canvases` (in draw order) for a window of `window` pixels.
  /// `pointers`, when given, tells which buttons a finger holds.
  void build(const std::vector<const platform::GameObject*>& canvases, platform::Vec2 window,
             const runtime::PointerRouter* pointers);
  const std::vector<HudItem>& items() const { return items_; }
  /// A sound's caption over everything, on a dark band at the bottom centre,
  /// above any shown button laid out before it (`text` must outlive the
  /// frame). Nothing for an empty text.
  void add_caption(std::string_view text, platform::Vec2 window);

 private:
  void add_widget(const platform::GameObject& object, const platform::ScreenRect& rect, float scale);
  void walk(const platform::GameObject& object, const platform::ScreenRect& parent, float scale);
  bool held(const platform::GameObject& object) const;

  std::vector<HudItem> items_;
  const runtime::PointerRouter* pointers_ = nullptr;
};

}  // namespace client
