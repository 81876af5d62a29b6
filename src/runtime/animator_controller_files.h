#pragma once
// Animator controller assets: content/animators/<name>.json.

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/animator_controller.h"

namespace runtime {

/// Files larger than this are refused before they are read.
inline constexpr std::size_t max_controller_file_bytes = std::size_t{1} << 20;

/// The file that holds controller `name`.
std::filesystem::path animator_controller_file(const std::filesystem::path& content_dir, std::string_view name);

/// Reads and builds controller `name`. Throws platform::FieldError whose
/// message names the file, the line, the JSON pointer and the problem.
std::shared_ptr<const platform::AnimatorController> load_animator_controller(const std::filesystem::path& content_dir,
                                                                             std::string_view name);

/// Builds controller `name` from the text of its file, `label` naming the file
/// in the message; throws as load_animator_controller does.
std::shared_ptr<const platform::AnimatorController> parse_animator_controller_file(std::string_view text,
                                                                                   const std::string& label,
                                                                                   std::string_view name);

/// Loads each controller once: a scene's doors share one asset.
class AnimatorControllerCache {
 public:
  explicit AnimatorControllerCache(std::filesystem::path content_dir) : content_dir_(std::move(content_dir)) {}
  std::shared_ptr<const platform::AnimatorController> get(std::string_view name);

 private:
  std::filesystem::path content_dir_;
  std::map<std::string, std::shared_ptr<const platform::AnimatorController>, std::less<>> loaded_;
};

}  // namespace runtime
