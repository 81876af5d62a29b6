#pragma once
// The client's own settings, kept in the game's preference store beside its
// progress: captions for the sounds, the phone's buzz on a hit, and the thumb
// the on-screen stick sits under. Both hosts (desktop and browser) read them
// at start and apply them to every scene they open.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/preference_store.h"

namespace runtime {
class World;
}

namespace client {

struct ClientSettings {
  static constexpr std::string_view kCaptionsKey = "ClientCaptions";
  static constexpr std::string_view kVibrationKey = "ClientVibration";
  static constexpr std::string_view kStickOnRightKey = "ClientStickOnRight";

  bool captions = true;
  bool vibration = true;
  bool stick_on_right = false;

  static ClientSettings read(const platform::PreferenceStore& store);
  void write(platform::PreferenceStore& store) const;
};

/// The HUD widgets that trade sides when the stick is under the right thumb.
inline const std::vector<std::string_view>& thumb_widgets() {
  static const std::vector<std::string_view> paths{"HUD/Controls/Joystick", "HUD/Controls/Jump",
                                                   "HUD/Controls/ButtonBar"};
  return paths;
}

/// Puts the stick where the settings say in the scene now open: the stick and
/// the buttons on the other side swap, mirrored about the screen's middle.
/// Call once for each scene opened (a second call mirrors them back).
void place_thumb_widgets(runtime::World& world, const ClientSettings& settings);

/// Applies the settings to each scene the world opens, once.
class SceneSettingsApplier {
 public:
  void after_frame(runtime::World& world, const ClientSettings& settings);

 private:
  std::uint64_t applied_for_ = UINT64_MAX;
};

}  // namespace client
