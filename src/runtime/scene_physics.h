#pragma once
// A scene file's "physics" object: the settings of the physics facility while
// the scene runs (its bodies are authored at the scene's own scale).

#include <nlohmann/json.hpp>

#include "platform/math.h"

namespace runtime {

struct ScenePhysics {
  platform::Vec3 gravity{0.0f, -9.81f, 0.0f};  // units/s²
};

/// Reads `j` into `out` (keys absent keep their defaults); platform::FieldError
/// with the pointer below "physics" on an unknown key or a bad value.
void read_scene_physics(const nlohmann::json& j, ScenePhysics& out);

}  // namespace runtime
