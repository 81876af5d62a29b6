/*
 * Loads string settings from JSON into a map and looks them up with a fallback. read() passes the
 * file's text to parse(), which fills values_. Failures return false and, if `error` is not null,
 * describe the problem there.
 */
#include "runtime/settings_file.h"

#include <nlohmann/json.hpp>

#include "runtime/file_reader.h"

namespace runtime {

namespace {
// The 1-based line of byte `offset` in `text`.
std::size_t line_at(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n' ? 1 : 0;
  return line;
}
}  // namespace

bool SettingsFile::read(const std::filesystem::path& path, std::string* error) {
  const FileRead read = read_regular_file(path, max_settings_bytes);
  if (read.status == FileRead::Status::missing) return true;  // every setting falls back
  if (!read.ok()) {
    if (error) *error = path.string() + ": the settings file " + read.problem;
    return false;
  }
  return parse(read.text, path.string(), error);
}

bool SettingsFile::parse(std::string_view text, const std::string& label, std::string* error) {
  try {
    const auto doc = nlohmann::json::parse(text.begin(), text.end());
    if (!doc.is_object()) {
      if (error) *error = label + ": settings must be a JSON object of strings";
      return false;
    }
    for (const auto& [key, value] : doc.items()) {
      if (!value.is_string()) {
        if (error) *error = label + ": /" + key + ": a setting must be a string";
        return false;
      }
      // Replaces an existing value for the key; keys absent from this text keep theirs.
      values_[key] = value.get<std::string>();
    }
  } catch (const nlohmann::json::parse_error& e) {
    // Only the position: the parser's own message quotes the text it read,
    // and settings hold secrets.
    if (error) *error = label + ":" + std::to_string(line_at(text, e.byte)) + ": not valid JSON";
    return false;
  } catch (const nlohmann::json::exception&) {
    // Other library errors carry no byte position. parse_error derives from this type, so its
    // handler must come first.
    if (error) *error = label + ": not valid JSON";
    return false;
  }
  return true;
}

std::string SettingsFile::get(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  // A stored empty string is returned as is, not replaced by the fallback.
  return it == values_.end() ? std::string(fallback) : it->second;
}

}  // namespace runtime
