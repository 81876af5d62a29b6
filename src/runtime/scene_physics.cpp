#include "runtime/scene_physics.h"

#include <string>

#include "platform/field_codec.h"

namespace runtime {

using platform::FieldCodec;
using platform::FieldError;

void read_scene_physics(const nlohmann::json& j, ScenePhysics& out) {
  if (!j.is_object()) throw FieldError("", "expected an object of physics settings, found " + platform::json_found(j));
  // Field reading needs no scene here: the settings hold no references.
  struct NoObjects final : platform::FieldContext {
    platform::GameObject* find_object(std::string_view) const override { return nullptr; }
  } none;
  ScenePhysics read;
  for (const auto& [key, value] : j.items()) {
    try {
      if (key == "gravity") {
        // Three finite numbers (the codec refuses out-of-range ones), units/s².
        FieldCodec<platform::Vec3>::read(read.gravity, value, none);
      } else {
        throw FieldError("", "unknown physics key '" + key + "'");
      }
    } catch (const FieldError& e) {
      throw FieldError("/" + platform::escape_pointer_token(key) + e.pointer, e.what());
    }
  }
  out = read;
}

}  // namespace runtime
