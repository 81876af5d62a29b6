#pragma once
// Scene files: JSON documents that describe a tree of scene objects and
// their components. See docs/scene-format.md.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/field_codec.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "runtime/scene_navigation.h"
#include "runtime/scene_physics.h"
#include "runtime/strict_json.h"  // line_of_pointer, the depth limit

namespace runtime {

inline constexpr int scene_format_version = 1;
/// Files nested deeper than this (objects and arrays, counted together) are
/// refused: the limit every JSON file read by the tool shares.
inline constexpr int max_scene_nesting = max_json_depth;
/// Larger scene files are refused unread: the largest shipped scene is a few
/// dozen KiB, and a device such as /dev/zero would otherwise fill memory.
inline constexpr std::size_t max_scene_bytes = 16u << 20;

struct SceneData {
  std::string name;
  std::vector<std::unique_ptr<platform::GameObject>> roots;
  platform::SceneLighting lighting;  // the file's "lighting", else the default
  ScenePhysics physics;              // the file's "physics", else the default
  NavBakeSettings navigation;        // the file's "navigation", else the default
};

/// A refused scene file: where and what.
struct SceneError {
  std::string file;
  int line = 0;         // 0 when not known
  std::string pointer;  // JSON pointer into the file
  std::string problem;
  /// "file:line: pointer: problem".
  std::string message() const;
};

struct SceneLoadResult {
  std::unique_ptr<SceneData> scene;  // set on success
  std::vector<SceneError> errors;    // set on failure
  bool ok() const { return scene != nullptr; }
  std::string error_text() const;
};

/// True when `name` is a plain scene name that stays inside the content
/// folder: 1 to 128 letters, digits, '_', '-' and ' ', not starting with ' '.
/// With no '.' or '/' allowed, no name can climb out of scenes/.
bool is_safe_scene_name(std::string_view name);

/// The file that holds scene `name`: content/scenes/<name>.json.
std::filesystem::path scene_file(const std::filesystem::path& content_dir, std::string_view name);

/// Why a request for scene `name` is refused before reading it (an unsafe
/// name, no such file); empty when there is a file to read.
std::vector<SceneError> refuse_scene_request(const std::filesystem::path& content_dir, std::string_view name);

/// Reads and builds the scene `name` from `content_dir`. Never throws; safe
/// to call off the main thread (it touches nothing but the file and the
/// objects it builds).
SceneLoadResult load_scene(const std::filesystem::path& content_dir, std::string_view name);

/// Builds a scene from JSON text (`file_label` names it in errors). Never throws.
/// Animator controllers named by the scene are read from `content_dir`
/// (none: only inline controllers can be had).
SceneLoadResult parse_scene(std::string_view text, std::string_view file_label,
                            const std::filesystem::path& content_dir = {});

/// Scene and scenario errors build their pointers with the engine's escaping.
using platform::escape_pointer_token;

}  // namespace runtime
