/*
 * Registers the widgets' fields under string names and carries out the two user actions, a click
 * and a slider move. Both invoke their scene bindings before returning, so a binding already sees
 * the slider's new value.
 */
#include "platform/widgets.h"

#include <algorithm>

#include "platform/registry.h"

namespace platform {

void Text::describe(ClassBuilder<Text>& c) {
  c.summary("A text widget: the string a client draws, and its colour");
  c.field("text", &Text::text).field("color", &Text::color);
}

void Image::describe(ClassBuilder<Image>& c) {
  c.summary("An image widget: a sprite and its colour, shown while enabled");
  c.field("sprite", &Image::sprite).field("color", &Image::color);
}

void SpriteRenderer::describe(ClassBuilder<SpriteRenderer>& c) {
  c.summary("A sprite drawn in the world (footprints, markers), with its colour");
  c.field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("size", &SpriteRenderer::size)
      .field("billboard", &SpriteRenderer::billboard);
}

bool Button::click() {
  // A refused click leaves the bindings alone. A true result means only that onClick was invoked,
  // even if it is empty or a binding failed.
  if (!runs() || !interactable) return false;
  onClick.invoke();
  return true;
}

void Button::describe(ClassBuilder<Button>& c) {
  c.summary("A button widget: its click bindings, and whether it can be pressed");
  c.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

// std::clamp needs a lower bound no greater than the upper, which the inner max ensures: with
// minValue 2 and maxValue 1, an input of 5 gives 2.
void Slider::set_value(float v) { value = std::clamp(v, minValue, std::max(minValue, maxValue)); }

void Slider::set_value_from_user(float v) {
  // Compared after clamping, so pushing past the end stays quiet: at value 1 in a range of 0 to 1,
  // an input of 1.5 clamps to 1 and no binding runs.
  const float before = value;
  set_value(v);
  if (value != before) onValueChanged.invoke();
}

void Slider::describe(ClassBuilder<Slider>& c) {
  c.summary("A slider widget: its value in its range, and the bindings run when it changes");
  c.field("interactable", &Slider::interactable)
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("value", &Slider::value)
      .field("onValueChanged", &Slider::onValueChanged);
}

void Camera::describe(ClassBuilder<Camera>& c) {
  c.summary("A camera: where a client draws the scene from; of the running ones, the highest priority's");
  c.field("fieldOfView", &Camera::fieldOfView).field("priority", &Camera::priority);
}

}  // namespace platform
