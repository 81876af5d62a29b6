#include "runtime/animator_controller_files.h"

#include <nlohmann/json.hpp>

#include "runtime/file_reader.h"
#include "runtime/scene_loader.h"
#include "runtime/strict_json.h"

namespace runtime {

using nlohmann::json;
using platform::FieldError;

std::filesystem::path animator_controller_file(const std::filesystem::path& content_dir, std::string_view name) {
  return content_dir / "animators" / (std::string(name) + ".json");
}

namespace {

[[noreturn]] void refuse(std::string_view label, int line, std::string_view pointer, std::string_view problem) {
  throw FieldError("", located_message(label, line, pointer, problem));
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
  if (const auto refusal = parse_strict_json(text, doc)) {
    refuse(label, refusal->line, refusal->pointer, refusal->detailed_problem());
  }
  try {
    return platform::parse_animator_controller(doc, std::string(name));
  } catch (const FieldError& e) {
    throw FieldError("", message_at(label, text, e.pointer, e.what()));
  }
}

std::shared_ptr<const platform::AnimatorController> AnimatorControllerCache::get(std::string_view name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  auto controller = load_animator_controller(content_dir_, name);
  loaded_.emplace(std::string(name), controller);
  return controller;
}

}  // namespace runtime
