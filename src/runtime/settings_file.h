#pragma once
// Settings read at start-up from a JSON object of strings (by default
// content/settings.json), with overrides given on the command line.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/settings.h"

namespace runtime {

/// A settings file holds a few short strings; anything larger is a mistake.
inline constexpr std::size_t max_settings_bytes = 1u << 20;

class SettingsFile final : public platform::Settings {
 public:
  SettingsFile() = default;
  /// Reads `path`; a missing file is not an error (every setting falls back).
  /// Returns false with `error` set when the file exists but is not a regular
  /// file of at most max_settings_bytes holding a JSON object of strings.
  bool read(const std::filesystem::path& path, std::string* error);
  /// Reads settings from `text`; `label` names it in `error`, as read() does
  /// with the file's path.
  bool parse(std::string_view text, const std::string& label, std::string* error);
  void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
  std::string get(std::string_view key, std::string_view fallback = {}) const override;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace runtime
