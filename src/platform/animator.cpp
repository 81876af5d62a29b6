#include "platform/animator.h"

#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

namespace {
const char* kind_name(AnimatorParameter::Kind k) {
  switch (k) {
    case AnimatorParameter::Kind::boolean:
      return "bool";
    case AnimatorParameter::Kind::integer:
      return "int";
    case AnimatorParameter::Kind::number:
      return "float";
    case AnimatorParameter::Kind::trigger:
      return "trigger";
  }
  return "?";
}
}  // namespace

const AnimatorParameter* Animator::find(std::string_view name) const {
  for (const auto& p : parameters) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

AnimatorParameter* Animator::find_for_write(std::string_view name, AnimatorParameter::Kind kind) {
  auto* p = const_cast<AnimatorParameter*>(find(name));
  if (p == nullptr || p->kind != kind) {
    std::string line = "Animator on '" + game_object().path() + "': ";
    line += p == nullptr ? "parameter '" + std::string(name) + "' does not exist"
                         : "parameter '" + std::string(name) + "' is not a " + kind_name(kind);
    log(line);
    return nullptr;
  }
  return p;
}

void Animator::set_bool(std::string_view name, bool value) {
  if (auto* p = find_for_write(name, AnimatorParameter::Kind::boolean)) p->flag = value;
}
bool Animator::get_bool(std::string_view name) const {
  const auto* p = find(name);
  return p != nullptr && p->kind == AnimatorParameter::Kind::boolean && p->flag;
}
void Animator::set_int(std::string_view name, int value) {
  if (auto* p = find_for_write(name, AnimatorParameter::Kind::integer)) p->integer = value;
}
int Animator::get_int(std::string_view name) const {
  const auto* p = find(name);
  return p != nullptr && p->kind == AnimatorParameter::Kind::integer ? p->integer : 0;
}
void Animator::set_float(std::string_view name, float value) {
  if (auto* p = find_for_write(name, AnimatorParameter::Kind::number)) p->number = value;
}
float Animator::get_float(std::string_view name) const {
  const auto* p = find(name);
  return p != nullptr && p->kind == AnimatorParameter::Kind::number ? p->number : 0.0f;
}
void Animator::set_trigger(std::string_view name) {
  if (auto* p = find_for_write(name, AnimatorParameter::Kind::trigger)) p->flag = true;
}
void Animator::reset_trigger(std::string_view name) {
  if (auto* p = find_for_write(name, AnimatorParameter::Kind::trigger)) p->flag = false;
}
bool Animator::is_trigger_set(std::string_view name) const {
  const auto* p = find(name);
  return p != nullptr && p->kind == AnimatorParameter::Kind::trigger && p->flag;
}

void Animator::set_layer_weight(int layer, float weight) { at(layerWeights, layer) = weight; }
float Animator::layer_weight(int layer) const { return at(layerWeights, layer); }

void Animator::describe(ClassBuilder<Animator>& c) {
  c.field("parameters", &Animator::parameters).field("layerWeights", &Animator::layerWeights);
}

void FieldCodec<std::vector<AnimatorParameter>>::read(std::vector<AnimatorParameter>& v, const nlohmann::json& j,
                                                      const FieldContext&) {
  if (!j.is_object()) throw FieldError("", "expected an object of parameters, found " + json_found(j));
  std::vector<AnimatorParameter> out;
  for (const auto& [name, value] : j.items()) {
    AnimatorParameter p;
    p.name = name;
    if (value.is_boolean()) {
      p.kind = AnimatorParameter::Kind::boolean;
      p.flag = value.get<bool>();
    } else if (value.is_number_integer()) {
      if (!fits_int(value))
        throw FieldError("/" + name, "expected an int, found " + value.dump() + ", which is out of range");
      p.kind = AnimatorParameter::Kind::integer;
      p.integer = value.get<int>();
    } else if (value.is_number()) {
      p.kind = AnimatorParameter::Kind::number;
      try {
        p.number = read_float(value);
      } catch (const FieldError& e) {
        throw FieldError("/" + name, e.what());
      }
    } else if (value == "trigger") {
      p.kind = AnimatorParameter::Kind::trigger;
    } else {
      throw FieldError("/" + name, "a parameter is a bool, an int, a float or \"trigger\", found " + json_found(value));
    }
    out.push_back(std::move(p));
  }
  v = std::move(out);
}

nlohmann::json FieldCodec<std::vector<AnimatorParameter>>::write(const std::vector<AnimatorParameter>& v) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& p : v) {
    switch (p.kind) {
      case AnimatorParameter::Kind::boolean:
        out[p.name] = p.flag;
        break;
      case AnimatorParameter::Kind::integer:
        out[p.name] = p.integer;
        break;
      case AnimatorParameter::Kind::number:
        out[p.name] = p.number;
        break;
      case AnimatorParameter::Kind::trigger:
        out[p.name] = p.flag ? "trigger:set" : "trigger";
        break;
    }
  }
  return out;
}

}  // namespace platform
