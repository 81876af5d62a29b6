#pragma once
// User-interface widgets. They hold what a client draws; the game reads and
// writes them. A widget's shown/hidden state is its object's active flag;
// an Image's enabled flag is the component's.

#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/scene_event.h"

namespace platform {

template <class T>
class ClassBuilder;

class Text : public Component {
 public:
  std::string text;  // shown text
  Color color{1, 1, 1, 1};
  static void describe(ClassBuilder<Text>& c);
};

class Image : public Component {
 public:
  std::string sprite;  // sprite asset name
  Color color{1, 1, 1, 1};
  static void describe(ClassBuilder<Image>& c);
};

/// A sprite drawn in the world (footprints, markers, the guide arrow): a
/// rectangle of `size` in its object's local XY plane, centred on the object,
/// seen from both sides (lay the object flat to put a footprint on the floor),
/// or turned to face the camera when `billboard`. Unlit: drawn at its colour,
/// fogged. See platform/rendering.h for sprites on particles.
class SpriteRenderer : public Component {
 public:
  std::string sprite;       // texture asset name; "" or unknown: a plain rectangle of `color`
  Color color{1, 1, 1, 1};  // multiplied into the sprite; alpha 0 hides it
  Vec2 size{1, 1};          // width and height, local metres [Limit: >= 0 each]
  bool billboard = false;   // turned to face the camera instead of lying in the object's XY plane
  static void describe(ClassBuilder<SpriteRenderer>& c);
};

class Button : public Component {
 public:
  bool interactable = true;  // a locked button ignores clicks
  SceneEvent onClick;        // invoked by click()
  /// A press and release on the button: invokes onClick when it runs and is interactable.
  /// Returns whether the click was delivered.
  bool click();
  static void describe(ClassBuilder<Button>& c);
};

class Slider : public Component {
 public:
  bool interactable = true;  // false: a display (a progress bar) that pointers pass by
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  SceneEvent onValueChanged;  // invoked when the user moves the slider
  /// Sets the value (clamped); when it changed, invokes onValueChanged.
  void set_value_from_user(float v);
  /// Sets the value (clamped) without notifying, as code does.
  void set_value(float v);
  static void describe(ClassBuilder<Slider>& c);
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // degrees
  /// Of the running cameras, a frame is seen through the one of highest
  /// priority (the last in scene order of those that tie).
  int priority = 0;
  static void describe(ClassBuilder<Camera>& c);
};

}  // namespace platform
