#pragma once
// A scene file's "lighting" object: ambient light and fog (platform/rendering.h).

#include <nlohmann/json.hpp>

#include "platform/rendering.h"

namespace runtime {

/// Reads `j` into `out` (keys absent keep their defaults); platform::FieldError
/// with the pointer below "lighting" on an unknown key, a bad value, or a fog
/// that ends before it starts.
void read_scene_lighting(const nlohmann::json& j, platform::SceneLighting& out);

}  // namespace runtime
