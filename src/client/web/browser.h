#pragma once
// The few things of the page the game asks for: a URL parameter, the page's
// size and orientation, the synchronous storage, the vibration motor.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/prefs/mirrored_preference_store.h"

namespace client::browser {

/// The page URL's parameter `name`; empty when it is not there.
std::string url_parameter(const char* name);
/// The canvas's size in CSS pixels and the device pixel ratio.
void canvas_css_size(double* width, double* height);
double pixel_ratio();
/// A phone held upright: the game waits behind the "turn your phone" hint.
bool portrait_on_touch_screen();
/// A short buzz where the browser offers one (Android's; iOS has none).
void vibrate(int milliseconds);

/// The page's localStorage, under a prefix of ours. setItem is synchronous:
/// once it returns, the entry is the browser's, whatever happens to the tab.
class LocalStorageMirror final : public KeyValueMirror {
 public:
  std::vector<std::pair<std::string, std::string>> entries() const override;
  bool write(std::string_view key, std::string_view text) override;
};

}  // namespace client::browser
