/*
 * Loads string settings from a JSON object into one map that lookups read; the whole document is
 * checked before anything is stored, so a failed load leaves the earlier values as they were.
 */
#include "runtime/settings_file.h"

#include <nlohmann/json.hpp>

#include "platform/field_codec.h"
#include "runtime/file_reader.h"
#include "runtime/strict_json.h"

namespace runtime {

bool SettingsFile::read(const std::filesystem::path& path, std::string* error) {
  const FileRead read = read_regular_file(path, max_settings_bytes);
  if (read.status == FileRead::Status::missing) return true;  // every setting falls back
  if (!read.ok()) {
    if (error) *error = path.string() + ": the settings file " + read.problem;
    return false;
  }
  return parse(read.text, path.string(), error);
}

// Merges into what is already held: a key in `text` replaces its old value, and other keys stay.
// An override made with set() must therefore come after this call to win.
bool SettingsFile::parse(std::string_view text, const std::string& label, std::string* error) {
  nlohmann::json doc;
  if (const auto refusal = parse_strict_json(text, doc)) {
    // Without the parser's words: they quote the text it read, and settings hold secrets.
    if (error) *error = located_message(label, refusal->line, refusal->pointer, refusal->problem);
    return false;
  }
  if (!doc.is_object()) {
    if (error) *error = label + ": settings must be a JSON object of strings";
    return false;
  }
  for (const auto& [key, value] : doc.items()) {
    if (!value.is_string()) {
      // Escaped because a raw slash in the key would read as another level of the JSON pointer.
      if (error)
        *error = message_at(label, text, "/" + platform::escape_pointer_token(key), "a setting must be a string");
      return false;
    }
  }
  for (const auto& [key, value] : doc.items()) values_[key] = value.get<std::string>();
  return true;
}

std::string SettingsFile::get(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  // A key stored with an empty value returns that empty string, not the fallback.
  return it == values_.end() ? std::string(fallback) : it->second;
}

}  // namespace runtime
