/*
 * Reads ambient light and fog from JSON into a local copy that starts with the defaults, and
 * assigns it to the caller's object only after every check has passed, so a throw leaves that
 * object as it was.
 */
#include "runtime/scene_lighting.h"

#include <string>

#include "platform/field_codec.h"

namespace runtime {

using platform::FieldCodec;
using platform::FieldError;

void read_scene_lighting(const nlohmann::json& j, platform::SceneLighting& out) {
  if (!j.is_object()) throw FieldError("", "expected an object of lighting settings, found " + platform::json_found(j));
  // Field reading needs no scene here: lighting holds no references.
  struct NoObjects final : platform::FieldContext {
    platform::GameObject* find_object(std::string_view) const override { return nullptr; }
  } none;
  platform::SceneLighting read;
  for (const auto& [key, value] : j.items()) {
    try {
      if (key == "ambient") {
        FieldCodec<platform::Color>::read(read.ambient, value, none);
      } else if (key == "fog") {
        FieldCodec<bool>::read(read.fog, value, none);
      } else if (key == "fogColor") {
        FieldCodec<platform::Color>::read(read.fogColor, value, none);
      } else if (key == "fogStart") {
        FieldCodec<float>::read(read.fogStart, value, none);
        // Written as a negated comparison so that NaN is refused as well.
        if (!(read.fogStart >= 0)) throw FieldError("", "fogStart is metres from the eye, >= 0");
      } else if (key == "fogEnd") {
        FieldCodec<float>::read(read.fogEnd, value, none);
      } else {
        throw FieldError("", "unknown lighting key '" + key + "'");
      }
    } catch (const FieldError& e) {
      // Puts the key in front of the inner pointer, so the throws above can leave theirs empty.
      throw FieldError("/" + platform::escape_pointer_token(key) + e.pointer, e.what());
    }
  }
  // A shader divides by the fog's depth: an empty or inverted band would be infinite.
  if (!(read.fogEnd > read.fogStart)) throw FieldError("/fogEnd", "fogEnd must lie beyond fogStart");
  out = read;
}

}  // namespace runtime
