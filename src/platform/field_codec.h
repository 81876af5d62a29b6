#pragma once
// Reading component fields from scene data and writing them back out.
//
// Each field type has a FieldCodec: `read` converts JSON into the field (and
// throws FieldError naming the problem), `write` gives the JSON form used by
// scenarios and diagnostics. References are slash-separated object paths from
// the scene root; a component reference names the object that carries it.

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/arg.h"
#include "platform/audio_clip.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/scene_event.h"

namespace platform {

/// A field value that does not fit its field. `pointer` is the JSON pointer
/// below the field ("" for the field itself, "/3" for an array element).
class FieldError : public std::runtime_error {
 public:
  FieldError(std::string pointer, const std::string& message)
      : std::runtime_error(message), pointer(std::move(pointer)) {}
  std::string pointer;
};

struct AnimatorController;

/// What field reading needs from the scene being loaded.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  /// The object at `path` in the scene being loaded, or nullptr.
  virtual GameObject* find_object(std::string_view path) const = 0;
  /// The animator controller asset `name` of the content folder; FieldError
  /// naming its file and the problem when it cannot be had. The default has
  /// no content folder to read from.
  virtual std::shared_ptr<const AnimatorController> animator_controller(std::string_view name) const;
};

/// Object at `path`, or FieldError when the path names no object.
GameObject& resolve_path(const FieldContext& ctx, const nlohmann::json& j);
/// The component of class `class_name` on `object`, or FieldError.
Component& resolve_component(GameObject& object, std::string_view class_name, const std::string& pointer);
/// Converts `j` to an argument of `kind`, or FieldError.
Arg read_arg(ArgKind kind, const nlohmann::json& j, const FieldContext& ctx, const std::string& pointer);
nlohmann::json write_arg(const Arg& arg);
std::string json_type_name(const nlohmann::json& j);
/// `token` escaped for use in a JSON pointer ("~" → "~0", "/" → "~1").
std::string escape_pointer_token(std::string_view token);
/// What an error says was found instead: the kind, with the value quoted when
/// it is short enough to read at a glance (`the string "ten"`, `the int 12`,
/// `an object`). Only for scene and scenario data: settings hold secrets and
/// never quote.
std::string json_found(const nlohmann::json& j);
/// Whether an integer JSON number fits an int (get<int>() would wrap it silently).
bool fits_int(const nlohmann::json& j);
/// The number `j` as a float, or FieldError when it is no number or lies
/// outside the float range (converting it would give infinity, or be undefined).
float read_float(const nlohmann::json& j);

template <class V, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static const char* type_name() { return "bool"; }
  static void read(bool& v, const nlohmann::json& j, const FieldContext&) {
    if (!j.is_boolean()) throw FieldError("", "expected a bool, found " + json_found(j));
    v = j.get<bool>();
  }
  static nlohmann::json write(bool v) { return v; }
};
template <>
struct FieldCodec<int> {
  static const char* type_name() { return "int"; }
  static void read(int& v, const nlohmann::json& j, const FieldContext&) {
    if (!j.is_number_integer()) throw FieldError("", "expected an int, found " + json_found(j));
    if (!fits_int(j)) throw FieldError("", "expected an int, found " + j.dump() + ", which is out of range");
    v = j.get<int>();
  }
  static nlohmann::json write(int v) { return v; }
};
template <>
struct FieldCodec<float> {
  static const char* type_name() { return "float"; }
  static void read(float& v, const nlohmann::json& j, const FieldContext&) { v = read_float(j); }
  static nlohmann::json write(float v) { return v; }
};
template <>
struct FieldCodec<std::string> {
  static const char* type_name() { return "string"; }
  static void read(std::string& v, const nlohmann::json& j, const FieldContext&) {
    if (!j.is_string()) throw FieldError("", "expected a string, found " + json_found(j));
    v = j.get<std::string>();
  }
  static nlohmann::json write(const std::string& v) { return v; }
};

/// Reads [x, y, ...] of exactly N numbers.
void read_floats(float* out, std::size_t n, const nlohmann::json& j);

template <>
struct FieldCodec<Vec2> {
  static const char* type_name() { return "vec2"; }
  static void read(Vec2& v, const nlohmann::json& j, const FieldContext&) { read_floats(&v.x, 2, j); }
  static nlohmann::json write(Vec2 v) { return {v.x, v.y}; }
};
template <>
struct FieldCodec<Vec3> {
  static const char* type_name() { return "vec3"; }
  static void read(Vec3& v, const nlohmann::json& j, const FieldContext&) { read_floats(&v.x, 3, j); }
  static nlohmann::json write(Vec3 v) { return {v.x, v.y, v.z}; }
};
template <>
struct FieldCodec<Color> {
  static const char* type_name() { return "color"; }
  static void read(Color& v, const nlohmann::json& j, const FieldContext&) { read_floats(&v.x, 4, j); }
  static nlohmann::json write(Color v) { return {v.x, v.y, v.z, v.w}; }
};
/// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
  static const char* type_name() { return "rotation"; }
  static void read(Quat& v, const nlohmann::json& j, const FieldContext&) {
    Vec3 e;
    read_floats(&e.x, 3, j);
    v = euler(e);
  }
  static nlohmann::json write(Quat v) {
    const Vec3 e = euler_angles(v);
    return {e.x, e.y, e.z};
  }
};

template <>
struct FieldCodec<AudioClip> {
  static const char* type_name() { return "audio clip"; }
  static void read(AudioClip& v, const nlohmann::json& j, const FieldContext& ctx);
  static nlohmann::json write(const AudioClip& v);
};

template <>
struct FieldCodec<Ref<GameObject>> {
  static const char* type_name() { return "object reference"; }
  static void read(Ref<GameObject>& v, const nlohmann::json& j, const FieldContext& ctx) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    v = &resolve_path(ctx, j);
  }
  static nlohmann::json write(const Ref<GameObject>& v) {
    if (GameObject* o = v.get()) return o->path();
    return nullptr;
  }
};

/// A reference to a component of class T: the path of an object carrying one.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static const char* type_name() { return "component reference"; }
  static void read(Ref<T>& v, const nlohmann::json& j, const FieldContext& ctx) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    GameObject& object = resolve_path(ctx, j);
    T* component = object.get_component<T>();
    if (component == nullptr) {
      throw FieldError("", "object '" + object.path() + "' has no " + readable_type_name(typeid(T)) + " component");
    }
    v = component;
  }
  static nlohmann::json write(const Ref<T>& v) {
    if (T* c = v.get()) return c->game_object().path();
    return nullptr;
  }
};

template <>
struct FieldCodec<SceneEvent> {
  static const char* type_name() { return "event"; }
  static void read(SceneEvent& v, const nlohmann::json& j, const FieldContext& ctx);
  static nlohmann::json write(const SceneEvent& v);
};

template <class V>
struct FieldCodec<std::vector<V>> {
  static std::string type_name() { return std::string("array of ") + FieldCodec<V>::type_name(); }
  static void read(std::vector<V>& v, const nlohmann::json& j, const FieldContext& ctx) {
    if (!j.is_array()) throw FieldError("", "expected an array, found " + json_found(j));
    std::vector<V> out(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<V>::read(out[i], j[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("/" + std::to_string(i) + e.pointer, e.what());
      }
    }
    v = std::move(out);
  }
  static nlohmann::json write(const std::vector<V>& v) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : v) out.push_back(FieldCodec<V>::write(item));
    return out;
  }
};

}  // namespace platform
