#pragma once
// Deployment settings: values that differ per build or per store (ad network
// identifiers, store host, maker name). Read-only to the game. Secrets among
// them are never logged or shown.

#include <string>
#include <string_view>

namespace platform {

class Settings {
 public:
  virtual ~Settings() = default;
  /// The setting `key`, or `fallback` when it is not set.
  virtual std::string get(std::string_view key, std::string_view fallback = {}) const = 0;
};

}  // namespace platform
