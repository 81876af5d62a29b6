#include "runtime/settings_file.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace runtime {

bool SettingsFile::read(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path);
  if (!in) return true;
  try {
    const auto doc = nlohmann::json::parse(in);
    if (!doc.is_object()) {
      if (error) *error = path.string() + ": settings must be a JSON object of strings";
      return false;
    }
    for (const auto& [key, value] : doc.items()) {
      if (!value.is_string()) {
        if (error) *error = path.string() + ": /" + key + ": a setting must be a string";
        return false;
      }
      values_[key] = value.get<std::string>();
    }
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = path.string() + ": " + e.what();
    return false;
  }
  return true;
}

std::string SettingsFile::get(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(fallback) : it->second;
}

}  // namespace runtime
