#pragma once
// Animator controllers: the state machines an Animator runs, one per layer.
// A controller is a reusable asset (content/animators/<name>.json) that a
// scene names in an Animator's "controller" field, or writes inline. See
// docs/scene-format.md for the file format.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animator.h"
#include "platform/math.h"

namespace platform {

inline constexpr int animator_controller_format = 1;

/// The stable 32-bit hash by which state names are compared (FNV-1a of the
/// UTF-8 bytes). 0 stands for "no state".
int animator_hash(std::string_view name);

struct AnimatorCondition {
  enum class Test { is_true, is_false, trigger, equals, not_equals, greater, less };
  std::size_t parameter = 0;  // index into AnimatorController::parameters
  Test test = Test::is_true;
  int integer = 0;      // int comparisons
  float number = 0.0f;  // float comparisons
};

struct AnimatorTransition {
  int to = 0;  // state index in the layer
  std::vector<AnimatorCondition> conditions;
  bool atEnd = false;     // only once the state's time reaches its length (each cycle for loops)
  float duration = 0.0f;  // seconds during which the target is the layer's next state
};

struct AnimatorEvent {
  float time = 0.0f;  // normalised time of the state, 0..1
  std::string call;   // operation called on the components of the animator's object
};

/// A state's transform curve: while the state plays, its object (or the
/// descendant at `target`'s path) is turned and moved by values interpolated
/// over the state's normalised time (held at 1 once a non-looping state ends;
/// each cycle again for a looping one). Values are relative to the pose the
/// object had when a pose first moved it, so one controller serves objects
/// placed and turned anywhere (a controller put in place of another takes the
/// pose the object has then as its rest).
struct AnimatorPose {
  enum class Ease { linear, smooth, in_out_exponential, in_out_back };
  int target = 0;            // index into AnimatorController::poseTargets
  bool rotates = false;      // Euler degrees about the object's own axes, composed as platform::euler
  Vec3 rotateFrom{0, 0, 0};  // an axis without a curve stays 0
  Vec3 rotateTo{0, 0, 0};
  int axis = -1;  // the one axis with a curve (0 x, 1 y, 2 z): a turn without the Euler composition; -1 for several
  bool moves = false;  // an offset from the rest position, in the parent's space
  Vec3 moveFrom{0, 0, 0};
  Vec3 moveTo{0, 0, 0};
  Vec3 pivot{0, 0, 0};  // the point of the object's own space that the turn leaves in place (a hinge)
  Ease ease = Ease::linear;
};

struct AnimatorState {
  std::string name;
  int hash = 0;
  float length = 1.0f;  // seconds [Limit: > 0]
  bool loop = false;
  std::vector<AnimatorEvent> events;
  std::vector<AnimatorPose> poses;              // at most one per target
  std::vector<AnimatorTransition> transitions;  // tried in order
};

struct AnimatorLayer {
  std::string name;
  float weight = 1.0f;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyState;  // tried before the current state's own
};

struct AnimatorController {
  std::string name;  // the asset name, or "inline"
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  /// Paths, relative to the animator's object, of what poses move ("" for
  /// the object itself), each once.
  std::vector<std::string> poseTargets;
};

/// The eased fraction of `t` (0..1).
float animator_ease(AnimatorPose::Ease e, float t);

/// Builds a controller from its JSON form; FieldError names the JSON pointer
/// and the problem (a transition to a state that does not exist, a condition
/// on an undeclared parameter, a length that is not positive, ...).
std::shared_ptr<const AnimatorController> parse_animator_controller(const nlohmann::json& j, std::string name);

/// The field form: the name of a controller asset, an inline controller
/// object, or null for none.
template <>
struct FieldCodec<std::shared_ptr<const AnimatorController>> {
  static const char* type_name() { return "animator controller"; }
  static void read(std::shared_ptr<const AnimatorController>& v, const nlohmann::json& j, const FieldContext& ctx);
  static nlohmann::json write(const std::shared_ptr<const AnimatorController>& v);
};

}  // namespace platform
