/*
 * Keeps an animator's parameters and runs one state machine per controller layer over them.
 * Callers set parameters; in update(), advance() moves each state's time and calls its events
 * through fire(), holds() and take() pick and start a transition, and apply_poses() moves the
 * objects last. prepare() ties the run state to the controller in use and must come before runs_,
 * parameter_index_ or pose_targets_ is indexed. Events run other code in the middle of a step, so
 * update() checks after each advance() whether it may go on. The FieldCodec at the end reads and
 * writes the parameter list as JSON.
 */
#include "platform/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animator_controller.h"
#include "platform/errors.h"
#include "platform/game_object.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

namespace {
// With its article, for messages: "a bool", "an int".
const char* kind_name(AnimatorParameter::Kind k) {
  switch (k) {
    case AnimatorParameter::Kind::boolean:
      return "a bool";
    case AnimatorParameter::Kind::integer:
      return "an int";
    case AnimatorParameter::Kind::number:
      return "a float";
    case AnimatorParameter::Kind::trigger:
      return "a trigger";
  }
  return "?";
}
}  // namespace

namespace {
// Frame times are floats summed into doubles: 25 frames of 0.02f fall short
// of 0.5 by a few nanoseconds. Times within this margin count as reached.
constexpr double kReached = 1e-5;
}  // namespace

bool AnimatorStateInfo::is_name(std::string_view name) const {
  // Hash 0 stands for no state, so an empty info matches no name, even one whose hash came out as
  // 0.
  return shortNameHash != 0 && shortNameHash == animator_hash(name);
}

// Const, so it cannot call prepare(). Once that has run, `parameters` also holds what the
// controller declares and the fallback is skipped.
const AnimatorParameter* Animator::find(std::string_view name) const {
  for (const auto& p : parameters) {
    if (p.name == name) return &p;
  }
  // Before the machine first runs, the controller's parameters read at their defaults.
  if (controller && prepared_ != controller.get()) {
    for (const auto& p : controller->parameters) {
      if (p.name == name) return &p;
    }
  }
  return nullptr;
}

AnimatorParameter* Animator::find_for_write(std::string_view name, AnimatorParameter::Kind kind) {
  // Joins the controller's parameters first, so a value set before the first update finds a
  // parameter that only the controller declares.
  prepare();
  AnimatorParameter* p = nullptr;
  for (auto& q : parameters) {
    if (q.name == name) p = &q;
  }
  if (p == nullptr || p->kind != kind) {
    std::string line = "Animator on '" + game_object().path() + "': ";
    line += p == nullptr ? "parameter '" + std::string(name) + "' does not exist"
                         : "parameter '" + std::string(name) + "' is not " + kind_name(kind);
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

void Animator::set_layer_weight(int layer, float weight) {
  // Extends layerWeights to the controller's layers first; without it, a write to layer 1 before
  // the first update would fall outside the single default weight.
  prepare();
  at(layerWeights, layer) = weight;
}
float Animator::layer_weight(int layer) const {
  if (controller && prepared_ != controller.get() && layer >= 0 &&
      static_cast<std::size_t>(layer) >= layerWeights.size()) {
    return at(controller->layers, layer).weight;
  }
  return at(layerWeights, layer);
}

// State machine -----------------------------------------------------------------

int Animator::string_to_hash(std::string_view name) { return animator_hash(name); }

void Animator::prepare() {
  const AnimatorController* c = controller.get();
  if (c == prepared_) return;
  prepared_ = c;
  runs_.clear();
  parameter_index_.clear();
  pose_targets_.clear();
  if (c == nullptr) return;
  pose_targets_.resize(c->poseTargets.size());
  // A parameter already in the list keeps its value, so the scene's setting, or one left from an
  // earlier controller, wins over the declared default: true in the scene and false in the
  // controller starts as true.
  for (const auto& declared : c->parameters) {
    int index = -1;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      if (parameters[i].name == declared.name) index = static_cast<int>(i);
    }
    if (index < 0) {
      parameters.push_back(declared);
      index = static_cast<int>(parameters.size() - 1);
    } else if (parameters[static_cast<std::size_t>(index)].kind != declared.kind) {
      log("Animator on '" + game_object().path() + "': parameter '" + declared.name + "' is " +
          kind_name(parameters[static_cast<std::size_t>(index)].kind) + " in the scene but " +
          kind_name(declared.kind) + " in controller '" + c->name + "'; conditions on it never hold");
      index = -1;
    }
    // One entry per declared parameter, -1 included, because conditions index this list by the
    // controller's numbering.
    parameter_index_.push_back(index);
  }
  // Only the tail is filled: with scene weights {1.0} and three layers, layers 1 and 2 take the
  // controller's weights and layer 0 keeps 1.0.
  for (std::size_t i = layerWeights.size(); i < c->layers.size(); ++i) layerWeights.push_back(c->layers[i].weight);
  runs_.resize(c->layers.size());
  for (std::size_t i = 0; i < runs_.size(); ++i) runs_[i].current = c->layers[i].defaultState;
}

namespace {
// The division is done in double before narrowing: 3 s in a 2 s state gives 1.5. The state's
// length must not be 0.
AnimatorStateInfo info_of(const AnimatorState& s, double time) {
  return {s.hash, static_cast<float>(time / s.length), s.length, s.loop};
}
}  // namespace

AnimatorStateInfo Animator::current_state(int layer) const {
  if (!controller) throw MissingReference("the Animator on '" + game_object().path() + "' has no controller");
  const AnimatorLayer& l = at(controller->layers, layer);
  if (prepared_ != controller.get()) return info_of(l.states[static_cast<std::size_t>(l.defaultState)], 0.0);
  const LayerRun& r = runs_[static_cast<std::size_t>(layer)];
  return info_of(l.states[static_cast<std::size_t>(r.current)], r.time);
}

AnimatorStateInfo Animator::next_state(int layer) const {
  if (!controller) throw MissingReference("the Animator on '" + game_object().path() + "' has no controller");
  const AnimatorLayer& l = at(controller->layers, layer);
  if (prepared_ != controller.get()) return {};
  const LayerRun& r = runs_[static_cast<std::size_t>(layer)];
  if (r.next < 0) return {};
  return info_of(l.states[static_cast<std::size_t>(r.next)], r.next_time);
}

bool Animator::in_transition(int layer) const { return next_state(layer).shortNameHash != 0; }

const std::string& Animator::current_state_name(int layer) const {
  if (!controller) throw MissingReference("the Animator on '" + game_object().path() + "' has no controller");
  const AnimatorLayer& l = at(controller->layers, layer);
  const int s = prepared_ == controller.get() ? runs_[static_cast<std::size_t>(layer)].current : l.defaultState;
  return l.states[static_cast<std::size_t>(s)].name;
}

void Animator::play(std::string_view state, int layer) {
  if (!controller) throw MissingReference("the Animator on '" + game_object().path() + "' has no controller");
  prepare();
  const AnimatorLayer& l = at(controller->layers, layer);
  for (std::size_t i = 0; i < l.states.size(); ++i) {
    if (l.states[i].name != state) continue;
    LayerRun& r = runs_[static_cast<std::size_t>(layer)];
    // Assigned in place, so the LayerRun reference held by a running update() stays valid. The
    // defaults end any transition (next is -1) and set fresh, so events at time 0 are called on
    // the next update.
    r = LayerRun{};
    r.current = static_cast<int>(i);
    ++plays_;
    return;
  }
  log("Animator on '" + game_object().path() + "': layer '" + l.name + "' has no state '" + std::string(state) + "'");
}

void Animator::on_late_frame() { update(clock().delta_time()); }

void Animator::update(float dt) {
  if (!controller) return;
  prepare();
  // Held for the pass: an event may replace the controller.
  const std::shared_ptr<const AnimatorController> keep = controller;
  const bool was_running = runs();
  // A negative, NaN or infinite dt counts as 0; the pass still runs, so transitions are tested and
  // events due at 0 are called.
  const double step = dt > 0.0f && std::isfinite(dt) ? dt : 0.0;
  // Tells whether the pass must be given up: the component is gone, an event switched it off, or
  // prepare() has moved to another controller. An update begun while runs() was already false is
  // let through.
  auto stopped = [&] { return !alive() || (was_running && !runs()) || prepared_ != keep.get(); };
  for (std::size_t i = 0; i < keep->layers.size(); ++i) {
    const AnimatorLayer& l = keep->layers[i];
    LayerRun& r = runs_[i];
    bool ended = false;
    // An event that jumps this layer with play() has decided its state for this step.
    const std::uint64_t plays = plays_;
    auto replayed = [&] { return plays_ != plays; };
    if (r.next >= 0) {
      bool source_ended = false;
      advance(l.states[static_cast<std::size_t>(r.current)], r.time, r.fresh, step, source_ended);
      // Must come before any further use of r: a prepare() for another controller rebuilds runs_
      // and leaves r dangling.
      if (stopped()) return;
      // Goes on to the next layer instead of returning, so the other layers still advance and
      // apply_poses() shows the state that play() chose.
      if (replayed()) continue;
      bool target_ended = false;
      advance(l.states[static_cast<std::size_t>(r.next)], r.next_time, r.next_fresh, step, target_ended);
      if (stopped()) return;
      if (replayed()) continue;
      r.transition_time += step;
      // With a duration of 0.5 and frames of 0.02 s the 25th step ends it; without kReached the
      // rounding shortfall would cost a 26th.
      if (r.transition_time + kReached < r.transition_duration) continue;  // no new transition meanwhile
      // The target keeps the time it gained during the transition. Its own end in this step counts
      // below, so an atEnd transition out of it can start right away.
      r.current = r.next;
      r.time = r.next_time;
      r.fresh = r.next_fresh;
      r.next = -1;
      ended = target_ended;
    } else {
      advance(l.states[static_cast<std::size_t>(r.current)], r.time, r.fresh, step, ended);
      if (stopped()) return;
      if (replayed()) continue;
    }
    const AnimatorTransition* taken = nullptr;
    // An any-state transition into the state the layer is in would restart it every step its condition holds.
    for (const auto& t : l.anyState) {
      if (t.to != r.current && holds(t, ended)) {
        taken = &t;
        break;
      }
    }
    if (taken == nullptr) {
      for (const auto& t : l.states[static_cast<std::size_t>(r.current)].transitions) {
        if (holds(t, ended)) {
          taken = &t;
          break;
        }
      }
    }
    if (taken != nullptr) take(*taken, r);
  }
  apply_poses(*keep);
}

void Animator::apply_poses(const AnimatorController& c) {
  if (c.poseTargets.empty()) return;
  for (std::size_t i = 0; i < c.layers.size(); ++i) {
    // Written as a negation so that a NaN weight skips the layer too. The weight only switches
    // poses on or off: 0.3 moves objects as far as 1.0 does.
    if (!(layerWeights[i] > 0.0f)) continue;
    const AnimatorLayer& l = c.layers[i];
    const LayerRun& r = runs_[i];
    const AnimatorState& current = l.states[static_cast<std::size_t>(r.current)];
    for (const AnimatorPose& p : current.poses) apply_pose(c, current, p, r.time);
    if (r.next < 0) continue;
    const AnimatorState& next = l.states[static_cast<std::size_t>(r.next)];
    for (const AnimatorPose& p : next.poses) apply_pose(c, next, p, r.next_time);
  }
}

void Animator::apply_pose(const AnimatorController& c, const AnimatorState& state, const AnimatorPose& pose,
                          double time) {
  PoseTarget& t = pose_targets_[static_cast<std::size_t>(pose.target)];
  GameObject* o = t.object.get();
  if (o == nullptr) {
    if (t.missing) return;
    const std::string& path = c.poseTargets[static_cast<std::size_t>(pose.target)];
    o = game_object().find_descendant(path);  // "" is the animator's own object
    if (o == nullptr || !o->alive()) {
      t.missing = true;
      log("Animator on '" + game_object().path() + "': state '" + state.name + "' of controller '" + c.name +
          "' poses '" + path + "', which is not below the object; its poses do nothing");
      return;
    }
    t.object = o;
    // The rest pose is taken on the first find only; an object found later at the same path is
    // posed from that first rest pose.
    if (!t.bound) {
      t.rest_position = o->transform().local_position();
      t.rest_rotation = o->transform().local_rotation();
      t.bound = true;
    }
  }
  const double length = state.length;
  // A loop starts over: 2.5 s in a 2 s state gives u = 0.25. Without loop u grows past 1 and is
  // clamped below.
  double u = state.loop ? std::fmod(time, length) / length : time / length;
  // Within the reach margin of the end counts as the end, as for events.
  if (!state.loop && time + kReached >= length) u = 1.0;
  const float f = animator_ease(pose.ease, static_cast<float>(std::clamp(u, 0.0, 1.0)));
  Quat rotation = t.rest_rotation;
  Vec3 position = t.rest_position;
  if (pose.rotates) {
    const Vec3 degrees = pose.rotateFrom + (pose.rotateTo - pose.rotateFrom) * f;
    Quat turn;
    if (pose.axis >= 0) {
      // One axis (a door, a lid): the Euler composition of the other two is the identity.
      const float half = glm::radians(degrees[pose.axis]) * 0.5f;
      const float s = std::sin(half);
      turn = Quat(std::cos(half), pose.axis == 0 ? s : 0.0f, pose.axis == 1 ? s : 0.0f, pose.axis == 2 ? s : 0.0f);
    } else {
      turn = euler(degrees);
    }
    // The turn is made in the object's own rest axes. With no rest rotation, 90 degrees about y
    // takes a pivot of (1, 0, 0) to (0, 0, -1), so the position shifts by (1, 0, 1) to bring it
    // back.
    rotation = t.rest_rotation * turn;
    // Turned about the pivot: the pivot's place in the parent stays where it was at rest.
    if (pose.pivot != Vec3(0, 0, 0)) position += t.rest_rotation * (pose.pivot - turn * pose.pivot);
  }
  // The move is added in the parent's axes; unlike the pivot shift, it is not turned by the rest
  // rotation.
  if (pose.moves) position += pose.moveFrom + (pose.moveTo - pose.moveFrom) * f;
  Transform& tr = o->transform();
  if (tr.local_position() != position) tr.set_local_position(position);
  if (tr.local_rotation() != rotation) tr.set_local_rotation(rotation);
}

void Animator::advance(const AnimatorState& state, double& time, bool& fresh, double dt, bool& ended) {
  const double length = state.length;
  const double lo = time;
  const double hi = time + dt;
  const bool first = fresh;
  // This flag and the time are stored before any event runs: play() from an event resets this
  // LayerRun, and a prepare() for another controller may free it, so nothing may be written
  // through these references afterwards.
  fresh = false;
  time = hi;
  // A loop ends whenever a cycle boundary is crossed: with length 1, going from 0.9 to 1.1 passes
  // from cycle 0 to 1. Without loop the end is reported on every later step too, so an atEnd
  // transition can still wait for its other conditions.
  ended = state.loop ? std::floor((hi + kReached) / length) > std::floor((lo + kReached) / length)
                     : hi + kReached >= length;
  const bool was_running = runs();
  for (const AnimatorEvent& e : state.events) {
    const double at_time = static_cast<double>(e.time) * length;
    double when = at_time;  // the last passing of the event up to `hi`
    if (state.loop) {
      // The latest cycle in which the event came due: with length 1, an event at 0.25 and hi at
      // 1.3, cycle is 1 and when is 1.25. A step across several cycles therefore calls it once.
      // Below 0, its first passing is still ahead.
      const double cycle = std::floor((hi + kReached - at_time) / length);
      if (cycle < 0) continue;
      when = cycle * length + at_time;
    }
    if (when > hi + kReached) continue;
    // On entry lo is 0, so this test alone would drop an event at time 0; `first` lets it through.
    if (!first && when <= lo + kReached) continue;  // passed in an earlier step
    fire(state, e.call);
    if (!alive() || (was_running && !runs())) return;
  }
}

bool Animator::holds(const AnimatorTransition& t, bool ended) const {
  if (t.atEnd && !ended) return false;
  using Test = AnimatorCondition::Test;
  // All conditions must hold; with none, the transition depends on atEnd alone.
  for (const AnimatorCondition& c : t.conditions) {
    const int index = parameter_index_[c.parameter];
    // prepare() stores -1 for a parameter of the wrong kind. Refusing the whole transition here
    // lets take() index its triggers without a check.
    if (index < 0) return false;
    const AnimatorParameter& p = parameters[static_cast<std::size_t>(index)];
    const bool integer = p.kind == AnimatorParameter::Kind::integer;
    bool ok = false;
    switch (c.test) {
      case Test::is_true:
      case Test::trigger:
        ok = p.flag;
        break;
      case Test::is_false:
        ok = !p.flag;
        break;
      case Test::equals:
        ok = p.integer == c.integer;
        break;
      case Test::not_equals:
        ok = p.integer != c.integer;
        break;
      case Test::greater:
        ok = integer ? p.integer > c.integer : p.number > c.number;
        break;
      case Test::less:
        ok = integer ? p.integer < c.integer : p.number < c.number;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::take(const AnimatorTransition& t, LayerRun& r) {
  // Triggers are lowered only when the transition is taken, so one whose other conditions fail
  // leaves them set for a later step. The layers share the parameters: those after this one in the
  // pass find the trigger already lowered.
  for (const AnimatorCondition& c : t.conditions) {
    if (c.test == AnimatorCondition::Test::trigger)
      parameters[static_cast<std::size_t>(parameter_index_[c.parameter])].flag = false;
  }
  if (t.duration <= 0.0f) {
    r.current = t.to;
    r.time = 0.0;
    r.fresh = true;
    r.next = -1;
    return;
  }
  r.next = t.to;
  r.next_time = 0.0;
  r.next_fresh = true;
  r.transition_time = 0.0;
  r.transition_duration = t.duration;
}

// An animation event calls its operation on every component of this object
// that has it, as a scene binding would; one that no component has is logged.
void Animator::fire(const AnimatorState& state, const std::string& call) {
  GameObject& o = game_object();
  bool found = false;
  // By index: an operation may add components to the object.
  for (std::size_t i = 0; i < o.components().size(); ++i) {
    // The count is read again each round, so a component added by one of the calls is visited too.
    Component* c = o.components()[i].get();
    if (!c->alive() || c->class_info() == nullptr || c->class_info()->operation(call) == nullptr) continue;
    found = true;
    call_operation(*c, call);
  }
  if (!found) {
    log("Animator on '" + o.path() + "': event '" + call + "' of state '" + state.name +
        "': no component of the object has that operation");
  }
}

void Animator::describe(ClassBuilder<Animator>& c) {
  c.summary("An animator: parameters, layer weights and, with a controller, a state machine per layer");
  c.field("parameters", &Animator::parameters)
      .field("layerWeights", &Animator::layerWeights)
      .field("controller", &Animator::controller);
}

void FieldCodec<std::vector<AnimatorParameter>>::read(std::vector<AnimatorParameter>& v, const nlohmann::json& j,
                                                      const FieldContext&) {
  if (!j.is_object()) throw FieldError("", "expected an object of parameters, found " + json_found(j));
  // Filled aside and moved into v at the end, so a rejected entry leaves v as it was.
  std::vector<AnimatorParameter> out;
  for (const auto& [name, value] : j.items()) {
    AnimatorParameter p;
    p.name = name;
    // Integers are tested before numbers because is_number() is true for both: 2 becomes an int
    // parameter, 2.0 a float.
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
  // An explicit object, so that an empty list is written as {} and not as null, which read()
  // refuses.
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
        // Stays a JSON float even when whole, so 2.0 is read back as a float and not as an int.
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
