#pragma once
// The device the game runs on.

#include <string>
#include <string_view>

namespace platform {

class Device {
 public:
  virtual ~Device() = default;
  /// Opens a web address in the device's browser or store app.
  virtual void open_address(std::string_view address) = 0;
  /// The app's own application identifier (for example "com.maker.game").
  virtual std::string application_identifier() const = 0;
  /// Screen sleep timeout in seconds; never_sleep keeps the screen awake.
  static constexpr int never_sleep = -1;
  virtual void set_sleep_timeout(int seconds) = 0;
};

}  // namespace platform
