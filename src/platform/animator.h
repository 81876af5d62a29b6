#pragma once
// Animator: parameters, layer weights and, with a controller, a state machine
// per layer.
//
// The parameters an animator has are declared in the scene and by its
// controller. Setting one it lacks (or of another type) logs a warning and
// changes nothing.
//
// With a controller, every late step advances each layer by the scaled frame
// time (so a parameter set during the frame is seen in that frame):
//   1. the current state's time moves on (during a transition the next
//      state's too); animation events whose normalised time was passed are
//      called, each at most once per step;
//   2. a transition whose time is over makes its target the current state;
//   3. with no transition under way, the first transition that holds is
//      taken: the layer's any-state transitions, then the current state's own,
//      in order. Triggers in its conditions are consumed. A transition of
//      duration 0 switches at once; a longer one shows its target as the
//      layer's next state until it is over.
// A layer takes at most one transition per step, so no content can loop.
//   4. the poses of each layer whose weight is above 0 move their objects:
//      the current state's, then (during a transition) the next state's,
//      which win where both move the same object; a later layer wins over an
//      earlier one. A transform is written only when its value changes, so a
//      door held open costs no stale world transforms and no physics update.
// Without a controller nothing consumes triggers: they stay set until reset.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/field_codec.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace platform {

template <class T>
class ClassBuilder;
struct AnimatorController;
struct AnimatorPose;
struct AnimatorState;
struct AnimatorTransition;

struct AnimatorParameter {
  enum class Kind { boolean, integer, number, trigger };
  std::string name;
  Kind kind = Kind::boolean;
  bool flag = false;  // boolean value, or trigger set
  int integer = 0;
  float number = 0.0f;
};

/// A layer's current or next state.
struct AnimatorStateInfo {
  int shortNameHash = 0;        // Animator::string_to_hash of the state's name; 0 for none
  float normalizedTime = 0.0f;  // seconds in the state / its length (grows past 1; loops count cycles)
  float length = 0.0f;
  bool loop = false;
  bool is_name(std::string_view name) const;
};

class Animator : public Component {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<float> layerWeights{1.0f};  // layer 0 first
  std::shared_ptr<const AnimatorController> controller;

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

  /// The stable hash by which state names are compared.
  static int string_to_hash(std::string_view name);
  /// The layer's current state (its default one until the machine first runs).
  /// An index outside the controller's layers is a missing reference.
  AnimatorStateInfo current_state(int layer) const;
  /// The target of the transition under way, or shortNameHash 0.
  AnimatorStateInfo next_state(int layer) const;
  bool in_transition(int layer) const;
  /// The current state's name, for messages and tests.
  const std::string& current_state_name(int layer) const;
  /// Jumps the layer to `state` at its start, ending any transition; an
  /// unknown state is logged and changes nothing.
  void play(std::string_view state, int layer = 0);

  /// Advances every layer by `dt` seconds (the late step does this with the
  /// scaled frame time).
  void update(float dt);
  void on_late_frame() override;

  const AnimatorParameter* find(std::string_view name) const;
  static void describe(ClassBuilder<Animator>& c);

 private:
  struct LayerRun {
    int current = 0;
    double time = 0.0;  // seconds in the current state
    bool fresh = true;  // not advanced since it was entered: events at 0 are due
    int next = -1;
    double next_time = 0.0;
    bool next_fresh = true;
    double transition_time = 0.0;
    float transition_duration = 0.0f;
  };

  // What a pose moves, found when a pose first applies to it; its rest pose
  // is the one it had then.
  struct PoseTarget {
    Ref<GameObject> object;
    Vec3 rest_position{0, 0, 0};
    Quat rest_rotation{1, 0, 0, 0};
    bool bound = false;
    bool missing = false;  // not found (logged once); its poses do nothing
  };

  AnimatorParameter* find_for_write(std::string_view name, AnimatorParameter::Kind kind);
  /// Brings the run state in line with the controller: its parameters joined
  /// to the scene's, weights for its layers, each layer in its default state.
  void prepare();
  /// Advances one state by `dt` and calls the events passed; `ended` tells
  /// whether its end was reached. Stops early when an event switched the animator off.
  void advance(const AnimatorState& state, double& time, bool& fresh, double dt, bool& ended);
  bool holds(const AnimatorTransition& t, bool ended) const;
  void take(const AnimatorTransition& t, LayerRun& run);
  void fire(const AnimatorState& state, const std::string& call);
  void apply_poses(const AnimatorController& c);
  void apply_pose(const AnimatorController& c, const AnimatorState& state, const AnimatorPose& pose, double time);

  const AnimatorController* prepared_ = nullptr;
  std::uint64_t plays_ = 0;  // counts play() calls, so that an update sees one made by an event
  std::vector<LayerRun> runs_;
  std::vector<int> parameter_index_;      // controller parameter -> index in `parameters`, -1 if unusable
  std::vector<PoseTarget> pose_targets_;  // by AnimatorController::poseTargets
};

/// Parameters are written as {"name": false | 0 | 0.0 | "trigger"}.
template <>
struct FieldCodec<std::vector<AnimatorParameter>> {
  static const char* type_name() { return "animator parameters"; }
  static void read(std::vector<AnimatorParameter>& v, const nlohmann::json& j, const FieldContext& ctx);
  static nlohmann::json write(const std::vector<AnimatorParameter>& v);
};

}  // namespace platform
