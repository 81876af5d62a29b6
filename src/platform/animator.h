#pragma once
// Animator parameters and layer weights.
//
// The parameters an animator has are declared in the scene. Setting one it
// lacks (or of another type) logs a warning and changes nothing.

#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/field_codec.h"

namespace platform {

template <class T>
class ClassBuilder;

struct AnimatorParameter {
  enum class Kind { boolean, integer, number, trigger };
  std::string name;
  Kind kind = Kind::boolean;
  bool flag = false;  // boolean value, or trigger set
  int integer = 0;
  float number = 0.0f;
};

class Animator : public Component {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<float> layerWeights{1.0f};  // layer 0 first

  void set_bool(std::string_view name, bool value);
  bool get_bool(std::string_view name) const;
  void set_int(std::string_view name, int value);
  int get_int(std::string_view name) const;
  void set_float(std::string_view name, float value);
  float get_float(std::string_view name) const;
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  /// Whether a trigger is set and not yet consumed.
  bool is_trigger_set(std::string_view name) const;
  void set_layer_weight(int layer, float weight);
  float layer_weight(int layer) const;

  const AnimatorParameter* find(std::string_view name) const;
  static void describe(ClassBuilder<Animator>& c);

 private:
  AnimatorParameter* find_for_write(std::string_view name, AnimatorParameter::Kind kind);
};

/// Parameters are written as {"name": false | 0 | 0.0 | "trigger"}.
template <>
struct FieldCodec<std::vector<AnimatorParameter>> {
  static const char* type_name() { return "animator parameters"; }
  static void read(std::vector<AnimatorParameter>& v, const nlohmann::json& j, const FieldContext& ctx);
  static nlohmann::json write(const std::vector<AnimatorParameter>& v);
};

}  // namespace platform
