/*
 * Converts shapes, light types and materials to and from JSON, and describes the fields of the
 * mesh renderer and the light to the class registry. Both enum codecs forward to a constant name
 * table that serves reading and writing alike. The material codec hands its colours and texture
 * name to the codecs of those types. Bad input leaves as a FieldError, to whose pointer the
 * material codec prepends the key it was reading.
 */
#include "platform/rendering.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/registry.h"
#include "platform/widgets.h"

namespace platform {

namespace {

// The scene-file names of an enum's values, in a table, so that reading and
// writing cannot disagree.
template <class E, std::size_t N>
struct EnumNames {
  const char* type;
  std::array<std::pair<E, const char*>, N> names;

  // Matches the exact, case-sensitive name and assigns v only on a match, so a failed read leaves
  // it as it was. A value that is not a string skips the search and ends in the same error as an
  // unknown name.
  void read(E& v, const nlohmann::json& j) const {
    if (j.is_string()) {
      for (const auto& [value, name] : names) {
        if (j.get<std::string>() == name) {
          v = value;
          return;
        }
      }
    }
    // For light types the message begins "expected a light type (directional, point, spot),
    // found". The pointer stays empty because this level has no key to add.
    std::string list;
    for (const auto& [value, name] : names) list += (list.empty() ? "" : ", ") + std::string(name);
    throw FieldError("", std::string("expected a ") + type + " (" + list + "), found " + json_found(j));
  }
  nlohmann::json write(E v) const {
    for (const auto& [value, name] : names) {
      if (value == v) return name;
    }
    // A value outside the table becomes JSON null, which read() rejects.
    return nullptr;
  }
};

constexpr EnumNames<PrimitiveShape, 5> shape_names{"shape",
                                                   {{{PrimitiveShape::box, "box"},
                                                     {PrimitiveShape::sphere, "sphere"},
                                                     {PrimitiveShape::capsule, "capsule"},
                                                     {PrimitiveShape::cylinder, "cylinder"},
                                                     {PrimitiveShape::quad, "quad"}}}};
constexpr EnumNames<LightType, 3> light_names{
    "light type", {{{LightType::directional, "directional"}, {LightType::point, "point"}, {LightType::spot, "spot"}}}};

}  // namespace

template <>
struct FieldCodec<PrimitiveShape> {
  static const char* type_name() { return "shape"; }
  static void read(PrimitiveShape& v, const nlohmann::json& j, const FieldContext&) { shape_names.read(v, j); }
  static nlohmann::json write(PrimitiveShape v) { return shape_names.write(v); }
};

template <>
struct FieldCodec<LightType> {
  static const char* type_name() { return "light type"; }
  static void read(LightType& v, const nlohmann::json& j, const FieldContext&) { light_names.read(v, j); }
  static nlohmann::json write(LightType v) { return light_names.write(v); }
};

template <>
struct FieldCodec<Material> {
  static const char* type_name() { return "material"; }
  static void read(Material& v, const nlohmann::json& j, const FieldContext& ctx) {
    if (!j.is_object())
      throw FieldError("", "expected a material {\"color\", \"emission\", \"texture\"}, found " + json_found(j));
    // Filled apart from v, so an absent key gets the Material default rather than v's old value,
    // and an error halfway leaves v untouched.
    Material out;
    for (const auto& [key, value] : j.items()) {
      try {
        if (key == "color") {
          FieldCodec<Color>::read(out.color, value, ctx);
        } else if (key == "emission") {
          FieldCodec<Color>::read(out.emission, value, ctx);
        } else if (key == "texture") {
          FieldCodec<std::string>::read(out.texture, value, ctx);
        } else {
          throw FieldError("", "unknown material key '" + key + "'");
        }
      } catch (const FieldError& e) {
        // The inner pointer is relative to this key's value: an error at "/2" under "color" leaves
        // as "/color/2". Unknown keys are thrown inside the same try, so they too are located by
        // their key.
        throw FieldError("/" + escape_pointer_token(key) + e.pointer, e.what());
      }
    }
    v = std::move(out);
  }
  static nlohmann::json write(const Material& v) {
    return {{"color", FieldCodec<Color>::write(v.color)},
            {"emission", FieldCodec<Color>::write(v.emission)},
            {"texture", v.texture}};
  }
};

// The casts also accept classes derived from either renderer; a Light gives false.
bool only_draws(const Component& c) {
  return dynamic_cast<const MeshRenderer*>(&c) != nullptr || dynamic_cast<const SpriteRenderer*>(&c) != nullptr;
}

void MeshRenderer::describe(ClassBuilder<MeshRenderer>& c) {
  c.summary("How a thing looks: a primitive shape of a size, and its material (colour, emission, texture)");
  c.field("shape", &MeshRenderer::shape)
      .field("size", &MeshRenderer::size)
      .field("center", &MeshRenderer::center)
      .field("material", &MeshRenderer::material);
}

void Light::describe(ClassBuilder<Light>& c) {
  c.summary("A directional, point or spot light: colour, intensity, range and cone angle");
  c.field("type", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle);
}

}  // namespace platform
