/*
 * Reads the allowlist file into entries and answers whether a log line is covered by one. Reading
 * goes through a size-limited file read, a strict JSON parse and a check of the shape. The shape
 * check throws Refused with a JSON pointer, and Allowlist::read catches it and turns it into a
 * located message, so no Refused leaves this code.
 */
#include "app/monkey_allowlist.h"

#include "platform/field_codec.h"
#include "runtime/file_reader.h"
#include "runtime/strict_json.h"

namespace app {

namespace {

// 1 MiB, or 1048576 bytes.
constexpr std::size_t kMaxBytes = 1u << 20;

struct Refused {
  std::string pointer;
  std::string problem;
};

// Empty text is refused because every line contains the empty string: such an entry would allow
// them all.
std::string text_at(const nlohmann::json& entry, const std::string& at, const char* key) {
  if (!entry.contains(key)) throw Refused{at, std::string("an entry needs \"") + key + "\""};
  const nlohmann::json& value = entry[key];
  if (!value.is_string() || value.get_ref<const std::string&>().empty())
    throw Refused{at + "/" + key, "expected a non-empty string"};
  return value.get<std::string>();
}

Allowlist entries(const nlohmann::json& doc) {
  if (!doc.is_object()) throw Refused{"", "expected an object {\"allowed\": [...]}"};
  // Unknown keys are refused, so a misspelt one is reported under its own name.
  for (const auto& [key, value] : doc.items()) {
    if (key != "allowed") throw Refused{"/" + platform::escape_pointer_token(key), "unknown key"};
  }
  if (!doc.contains("allowed") || !doc["allowed"].is_array()) throw Refused{"/allowed", "expected an array of entries"};
  Allowlist list;
  const nlohmann::json& allowed = doc["allowed"];
  for (std::size_t i = 0; i < allowed.size(); ++i) {
    const std::string at = "/allowed/" + std::to_string(i);
    const nlohmann::json& entry = allowed[i];
    if (!entry.is_object()) throw Refused{at, "expected an entry {\"contains\", \"why\"}"};
    for (const auto& [key, value] : entry.items()) {
      if (key != "contains" && key != "why")
        throw Refused{at + "/" + platform::escape_pointer_token(key), "unknown key"};
    }
    list.lines.push_back({text_at(entry, at, "contains"), text_at(entry, at, "why")});
  }
  return list;
}

}  // namespace

// Plain, case-sensitive substring search; the first matching entry in file order wins.
const AllowedLine* Allowlist::allowing(std::string_view line) const {
  for (const AllowedLine& entry : lines) {
    if (line.find(entry.contains) != std::string_view::npos) return &entry;
  }
  return nullptr;
}

std::optional<Allowlist> Allowlist::read(const std::filesystem::path& path, std::string& error) {
  const std::string file = path.string();
  const runtime::FileRead read = runtime::read_regular_file(path, kMaxBytes);
  if (!read.ok()) {
    error = file + ": " + read.problem;
    return std::nullopt;
  }
  nlohmann::json doc;
  if (const auto refusal = runtime::parse_strict_json(read.text, doc)) {
    error = runtime::located_message(file, refusal->line, refusal->pointer, refusal->detailed_problem());
    return std::nullopt;
  }
  try {
    return entries(doc);
  } catch (const Refused& refused) {
    // Needs the original text to find the line that the pointer refers to.
    error = runtime::message_at(file, read.text, refused.pointer, refused.problem);
    return std::nullopt;
  }
}

}  // namespace app
