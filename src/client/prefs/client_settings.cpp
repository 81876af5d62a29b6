/*
 * Stores three switches as the ints 0 and 1, and flips the thumb widgets left to right when the
 * stick belongs on the right. The applier remembers the world's scene change count, so the flip
 * runs once per count and a setting changed mid-scene waits for the next one.
 */
#include "client/prefs/client_settings.h"

#include "platform/game_object.h"
#include "platform/rect_transform.h"
#include "runtime/world.h"

namespace client {

ClientSettings ClientSettings::read(const platform::PreferenceStore& store) {
  ClientSettings s;
  s.captions = store.get_int(kCaptionsKey, 1) != 0;
  s.vibration = store.get_int(kVibrationKey, 1) != 0;
  s.stick_on_right = store.get_int(kStickOnRightKey, 0) != 0;
  return s;
}

void ClientSettings::write(platform::PreferenceStore& store) const {
  store.set_int(kCaptionsKey, captions ? 1 : 0);
  store.set_int(kVibrationKey, vibration ? 1 : 0);
  store.set_int(kStickOnRightKey, stick_on_right ? 1 : 0);
}

void place_thumb_widgets(runtime::World& world, const ClientSettings& settings) {
  if (!settings.stick_on_right) return;
  for (const std::string_view path : thumb_widgets()) {
    platform::GameObject* widget = world.find(path);
    auto* rect = widget != nullptr ? widget->get_component<platform::RectTransform>() : nullptr;
    if (rect == nullptr) continue;
    // Saved because the next line overwrites it: anchors 0 to 0.25 become 0.75 to 1, and min stays
    // below max.
    const float min_x = rect->anchorMin.x;
    rect->anchorMin.x = 1.0f - rect->anchorMax.x;
    rect->anchorMax.x = 1.0f - min_x;
    rect->pivot.x = 1.0f - rect->pivot.x;
    rect->anchoredPosition.x = -rect->anchoredPosition.x;
  }
}

void SceneSettingsApplier::after_frame(runtime::World& world, const ClientSettings& settings) {
  if (applied_for_ == world.scene_changes()) return;
  applied_for_ = world.scene_changes();
  place_thumb_widgets(world, settings);
}

}  // namespace client
