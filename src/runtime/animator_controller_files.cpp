/*
 * Turns a controller name into a built controller that callers share. A cache miss goes to the
 * loader, which checks the name, reads the file under a size limit and hands its text to the
 * parser. Parsing has two stages, JSON syntax first and then the controller's structure, and the
 * errors caught from both leave as a FieldError that starts with the file's label.
 */
#include "runtime/animator_controller_files.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "runtime/file_reader.h"
#include "runtime/scene_loader.h"

namespace runtime {

using nlohmann::json;
using platform::FieldError;

std::filesystem::path animator_controller_file(const std::filesystem::path& content_dir, std::string_view name) {
  return content_dir / "animators" / (std::string(name) + ".json");
}

namespace {

/// Refuses duplicate keys (the parser would keep the last one silently) and
/// deep nesting while the file is parsed.
class Checks {
 public:
  struct Refusal {
    std::string problem;
  };
  bool operator()(int depth, json::parse_event_t event, json& parsed) {
    if (depth > max_scene_nesting) throw Refusal{"nested deeper than " + std::to_string(max_scene_nesting) + " levels"};
    switch (event) {
      case json::parse_event_t::object_start:
        // One key set per open object, so a name may recur at another level: {"a":{"a":1}} passes,
        // while {"a":1,"a":2} is refused.
        keys_.emplace_back();
        break;
      case json::parse_event_t::object_end:
        if (!keys_.empty()) keys_.pop_back();
        break;
      case json::parse_event_t::key:
        if (!keys_.empty() && !keys_.back().insert(parsed.get<std::string>()).second)
          throw Refusal{"duplicate key '" + parsed.get<std::string>() + "'"};
        break;
      default:
        break;
    }
    return true;
  }

 private:
  std::vector<std::set<std::string>> keys_;
};

}  // namespace

namespace {

// Builds messages such as "door.json:3: /states: problem"; a line of 0 and an empty pointer are
// left out.
[[noreturn]] void refuse(const std::string& label, int line, const std::string& pointer, const std::string& problem) {
  std::string message = label;
  if (line > 0) message += ":" + std::to_string(line);
  message += ": ";
  if (!pointer.empty()) message += pointer + ": ";
  throw FieldError("", message + problem);
}

}  // namespace

std::shared_ptr<const platform::AnimatorController> load_animator_controller(const std::filesystem::path& content_dir,
                                                                             std::string_view name) {
  const std::filesystem::path file = animator_controller_file(content_dir, name);
  // The same rule as scene names: the name cannot lead out of the content folder.
  if (!is_safe_scene_name(name)) {
    throw FieldError("", "refused controller name '" + std::string(name) +
                             "': a controller name is letters, digits, '_', '-' and ' ' only");
  }
  const FileRead read = read_regular_file(file, max_controller_file_bytes);
  if (!read.ok()) {
    refuse(file.string(), 0, "",
           read.status == FileRead::Status::missing ? "no such animator controller file" : read.problem);
  }
  return parse_animator_controller_file(read.text, file.string(), name);
}

std::shared_ptr<const platform::AnimatorController> parse_animator_controller_file(std::string_view text,
                                                                                   const std::string& label,
                                                                                   std::string_view name) {
  json doc;
  try {
    Checks checks;
    // The reference makes the parser call this very object, not a copy of it.
    doc = json::parse(text, std::ref(checks));
  } catch (const Checks::Refusal& r) {
    refuse(label, 0, "", r.problem);
  } catch (const json::parse_error& e) {
    int line = 1;
    for (std::size_t i = 0; i + 1 < std::min<std::size_t>(e.byte, text.size()); ++i) line += text[i] == '\n';
    refuse(label, line, "", std::string("not valid JSON: ") + e.what());
  } catch (const json::exception& e) {
    // Comes after the parse_error handler because that type derives from this one; here there is
    // no byte position to turn into a line.
    refuse(label, 0, "", std::string("not valid JSON: ") + e.what());
  }
  try {
    return platform::parse_animator_controller(doc, std::string(name));
  } catch (const FieldError& e) {
    refuse(label, e.pointer.empty() ? 0 : line_of_pointer(text, e.pointer), e.pointer, e.what());
  }
}

std::shared_ptr<const platform::AnimatorController> AnimatorControllerCache::get(std::string_view name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  auto controller = load_animator_controller(content_dir_, name);
  // Reached only after a successful load: a failure throws first, so nothing is stored and the
  // next request reads the file again.
  loaded_.emplace(std::string(name), controller);
  return controller;
}

}  // namespace runtime
