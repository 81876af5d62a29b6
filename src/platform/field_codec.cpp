/*
 * Converts between JSON and the field values that need more than a line of code: numbers, object
 * and component references, operation arguments, audio clips and event bindings. Each reader
 * checks the JSON kind first, then range or existence, and throws FieldError at the first problem.
 * A helper's error carries a pointer relative to the value it was given, often empty, and the
 * caller that knows the position catches it and throws again with the longer pointer. Writers give
 * null for an empty clip or reference.
 */
#include "platform/field_codec.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/component.h"
#include "platform/registry.h"

namespace platform {

std::shared_ptr<const AnimatorController> FieldContext::animator_controller(std::string_view name) const {
  throw FieldError("", "controller '" + std::string(name) +
                           "' cannot be loaded here: there is no content folder (write the controller inline)");
}

// Works in one pass over the input, so the "~" of an inserted "~1" is not escaped again: "a/b~c"
// becomes "a~1b~0c".
std::string escape_pointer_token(std::string_view token) {
  std::string out;
  for (char c : token) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

std::string json_type_name(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a bool";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "an int";
    case nlohmann::json::value_t::number_float:
      return "a number";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return "a value of another kind";
  }
}

std::string json_found(const nlohmann::json& j) {
  constexpr std::size_t longest_quote = 32;
  switch (j.type()) {
    case nlohmann::json::value_t::boolean:
      return j.get<bool>() ? "the bool true" : "the bool false";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: {
      const std::string text = j.dump();
      // A number too long to quote is still named by its kind.
      if (text.size() > longest_quote) return json_type_name(j);
      return (j.is_number_float() ? "the number " : "the int ") + text;
    }
    case nlohmann::json::value_t::string: {
      const auto& text = j.get_ref<const std::string&>();
      // Printable ASCII only. dump() throws on a string that is not valid UTF-8, which would
      // replace the field error being built. The test holds whether char is signed or not.
      const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
      if (!plain || text.size() > longest_quote) return "a string";
      return "the string " + j.dump();
    }
    default:
      return json_type_name(j);
  }
}

bool fits_int(const nlohmann::json& j) {
  // Unsigned comes first because is_number_integer() is also true for unsigned values. Read as
  // int64, 18446744073709551615 would come out as -1 and pass.
  if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
  if (!j.is_number_integer()) return false;
  const auto v = j.get<std::int64_t>();
  return v >= INT_MIN && v <= INT_MAX;
}

// Integers are accepted too. The range test is made on the double, before the cast: 1e39 is a
// finite double but lies beyond the largest float, about 3.4e38.
float read_float(const nlohmann::json& j) {
  if (!j.is_number()) throw FieldError("", "expected a number, found " + json_found(j));
  const double v = j.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
    throw FieldError("", "expected a number, found " + j.dump() + ", which is out of range");
  }
  return static_cast<float>(v);
}

// Needs room for n consecutive floats at out. The length must match exactly, as a shorter array is
// not padded. In [1, "x", 3] the second element fails, and its error points to "/1".
void read_floats(float* out, std::size_t n, const nlohmann::json& j) {
  if (!j.is_array() || j.size() != n) {
    throw FieldError("", "expected an array of " + std::to_string(n) + " numbers, found " + json_found(j));
  }
  for (std::size_t i = 0; i < n; ++i) {
    try {
      out[i] = read_float(j[i]);
    } catch (const FieldError& e) {
      throw FieldError("/" + std::to_string(i), e.what());
    }
  }
}

GameObject& resolve_path(const FieldContext& ctx, const nlohmann::json& j) {
  if (!j.is_string()) throw FieldError("", "expected an object path, found " + json_found(j));
  const auto path = j.get<std::string>();
  GameObject* object = ctx.find_object(path);
  if (object == nullptr) throw FieldError("", "unresolved reference: no object at path '" + path + "'");
  return *object;
}

// Compares ClassInfo addresses, so the component must have exactly the named class. When an object
// carries several of that class, the first in component order is taken. The caller supplies the
// pointer, which goes into the error unchanged.
Component& resolve_component(GameObject& object, std::string_view class_name, const std::string& pointer) {
  const ClassInfo* info = registry().find(class_name);
  if (info == nullptr)
    throw FieldError(pointer, "unknown class '" + std::string(class_name) + "'" + registry().suggest_class(class_name));
  for (const auto& c : object.components()) {
    if (c->class_info() == info) return *c;
  }
  throw FieldError(pointer, "object '" + object.path() + "' has no " + std::string(class_name) + " component");
}

// The C++ type of each returned value picks the alternative that Arg holds, so the get<>() type in
// each case must match its kind.
Arg read_arg(ArgKind kind, const nlohmann::json& j, const FieldContext& ctx, const std::string& pointer) {
  auto mismatch = [&]() -> FieldError {
    return FieldError(pointer, std::string("expected ") + arg_kind_name(kind) + " argument, found " + json_found(j));
  };
  switch (kind) {
    case ArgKind::none:
      // A missing argument also arrives here as null, since the binding reader substitutes null
      // for an absent key.
      if (!j.is_null()) throw FieldError(pointer, "the operation takes no argument");
      return {};
    case ArgKind::boolean:
      if (!j.is_boolean()) throw mismatch();
      return j.get<bool>();
    case ArgKind::integer:
      // A number written with a fraction, even 3.0, is a float in JSON terms and is refused, while
      // the number kind below takes both forms.
      if (!j.is_number_integer() || !fits_int(j)) throw mismatch();
      return j.get<int>();
    case ArgKind::number:
      if (!j.is_number()) throw mismatch();
      try {
        return read_float(j);
      } catch (const FieldError& e) {
        // read_float knows no position and throws with an empty pointer, so the error is raised
        // again with the argument's own.
        throw FieldError(pointer, e.what());
      }
    case ArgKind::text:
      if (!j.is_string()) throw mismatch();
      return j.get<std::string>();
    case ArgKind::object:
      // Null is a valid "no object" argument, but a path that names nothing is an error.
      if (j.is_null()) return Ref<GameObject>();
      try {
        return Ref<GameObject>(&resolve_path(ctx, j));
      } catch (const FieldError& e) {
        throw FieldError(pointer, e.what());
      }
  }
  return {};
}

// Gives the form read_arg accepts: an object goes out as its path, and both no argument and an
// empty reference go out as null.
nlohmann::json write_arg(const Arg& arg) {
  struct Visitor {
    nlohmann::json operator()(std::monostate) const { return nullptr; }
    nlohmann::json operator()(bool b) const { return b; }
    nlohmann::json operator()(int i) const { return i; }
    nlohmann::json operator()(float f) const { return f; }
    nlohmann::json operator()(const std::string& s) const { return s; }
    nlohmann::json operator()(const Ref<GameObject>& o) const {
      if (o) return o->path();
      return nullptr;
    }
  };
  return std::visit(Visitor{}, arg);
}

// The clip is assigned only after every check has passed, so a failed read leaves the old value
// whole. Null resets it to an empty clip.
void FieldCodec<AudioClip>::read(AudioClip& v, const nlohmann::json& j, const FieldContext&) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_object()) throw FieldError("", "expected an audio clip {\"name\", \"length\"}, found " + json_found(j));
  // Unknown keys are refused, so a misspelt optional or required key is reported by its own name.
  for (const auto& [key, value] : j.items()) {
    if (key != "name" && key != "length") throw FieldError("/" + key, "unknown audio clip key '" + key + "'");
  }
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
    throw FieldError("/name", "an audio clip needs a non-empty string name");
  }
  if (!j.contains("length") || !j["length"].is_number() || j["length"].get<double>() < 0.0) {
    throw FieldError("/length", "an audio clip needs a length in seconds (>= 0)");
  }
  float length = 0.0f;
  try {
    // The test above rules out negatives. This call adds the float range, so a length of 1e39 is
    // refused here.
    length = read_float(j["length"]);
  } catch (const FieldError& e) {
    throw FieldError("/length", e.what());
  }
  v.name = j["name"].get<std::string>();
  v.length = length;
}

nlohmann::json FieldCodec<AudioClip>::write(const AudioClip& v) {
  // An empty clip becomes null, which read turns back into an empty clip.
  if (v.is_none()) return nullptr;
  return {{"name", v.name}, {"length", v.length}};
}

// A binding: {"target": path, "component": class, "operation": name, "arg": value}.
void FieldCodec<SceneEvent>::read(SceneEvent& v, const nlohmann::json& j, const FieldContext& ctx) {
  if (!j.is_array()) throw FieldError("", "expected an array of bindings, found " + json_found(j));
  // Bindings gather here and replace v in one move at the end, so an error in a later binding
  // leaves the old event as it was.
  SceneEvent out;
  for (std::size_t i = 0; i < j.size(); ++i) {
    // Prefix for this binding's errors: a bad target in the third one is reported at "/2/target".
    const std::string at = "/" + std::to_string(i);
    const auto& b = j[i];
    if (!b.is_object()) throw FieldError(at, "expected a binding object, found " + json_found(b));
    for (const auto& [key, value] : b.items()) {
      if (key != "target" && key != "component" && key != "operation" && key != "arg") {
        throw FieldError(at + "/" + key, "unknown binding key '" + key + "'");
      }
    }
    // Only presence is tested here. resolve_path checks that the target is a string.
    if (!b.contains("target")) throw FieldError(at, "a binding needs a target object path");
    if (!b.contains("component") || !b["component"].is_string())
      throw FieldError(at, "a binding needs a component class");
    if (!b.contains("operation") || !b["operation"].is_string())
      throw FieldError(at, "a binding needs an operation name");
    GameObject* object = nullptr;
    try {
      object = &resolve_path(ctx, b["target"]);
    } catch (const FieldError& e) {
      throw FieldError(at + "/target", e.what());
    }
    // The order matters: the path gives the object, the object gives the component, and the
    // component's class gives the operation, whose declared argument kind decides how "arg" is
    // read.
    Component& component = resolve_component(*object, b["component"].get<std::string>(), at + "/component");
    const auto op_name = b["operation"].get<std::string>();
    const OperationInfo* op = component.class_info()->operation(op_name);
    if (op == nullptr) {
      throw FieldError(at + "/operation", "class " + component.class_name() + " has no operation '" + op_name + "'" +
                                              component.class_info()->suggest_operation(op_name));
    }
    Binding binding{&component, op_name, {}};
    // An absent "arg" reads as null. That suits an operation without argument or one taking an
    // object, and is a mismatch for the other kinds.
    binding.arg = read_arg(op->arg, b.value("arg", nlohmann::json()), ctx, at + "/arg");
    out.bindings.push_back(std::move(binding));
  }
  v = std::move(out);
}

nlohmann::json FieldCodec<SceneEvent>::write(const SceneEvent& v) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& b : v.bindings) {
    nlohmann::json item = {{"operation", b.operation}};
    // The target may be gone by now. The binding is then still listed, with a null target and no
    // component key.
    if (Component* c = b.target.get()) {
      item["target"] = c->game_object().path();
      item["component"] = c->class_name();
    } else {
      item["target"] = nullptr;
    }
    // The key is left out when there is no argument, which reads back the same as null.
    if (!std::holds_alternative<std::monostate>(b.arg)) item["arg"] = write_arg(b.arg);
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace platform
