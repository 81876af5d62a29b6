#pragma once
// The base of every behaviour attached to a scene object.
//
// Lifecycle (driven by the engine, every call guarded against missing
// references): on_create once when the object is first active; on_enable /
// on_disable whenever the component starts / stops running (enabled and its
// object active in the hierarchy); on_start once before its first frame;
// then on_physics_step, on_frame and on_late_frame while it runs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/routine.h"

namespace platform {

class ClassInfo;
class Collider;

struct PointerEvent {
  int pointer_id = 0;   // touches 0, 1, 2, ...; a mouse pointer is negative
  Vec2 position{0, 0};  // screen pixels
};

class Component : public Object {
 public:
  ~Component() override;

  GameObject& game_object() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  const ClassInfo* class_info() const { return info_; }
  /// Registered class name, or the C++ type name for unregistered classes.
  std::string class_name() const;

  bool enabled() const { return enabled_; }
  /// Enables or disables; activation and deactivation steps run within the call.
  void set_enabled(bool enabled);
  /// Enabled and its object active in the hierarchy.
  bool runs() const { return running_; }
  bool started() const { return started_; }

  template <class T>
  T* get_component() const {
    return owner_->get_component<T>();
  }

  /// Starts a timed routine owned by this component: it runs at once up to its
  /// first wait. `name` identifies it in the log. A component that does not
  /// run cannot start routines (the request is logged and dropped).
  RoutineHandle start_routine(std::string_view name, Routine routine);
  /// Ends every timed routine of this component (not its invocations).
  void stop_all_routines();
  std::size_t routine_count() const { return routine_count_; }

  /// Calls the registered operation `operation` after `delay` seconds of
  /// scaled time, and then every `period` seconds when period > 0. Lasts as
  /// long as the component exists.
  void invoke(std::string_view operation, float delay);
  void invoke_repeating(std::string_view operation, float delay, float period);
  void cancel_invokes();

  // Lifecycle steps ---------------------------------------------------------
  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_start() {}
  virtual void on_physics_step() {}
  virtual void on_frame() {}
  virtual void on_late_frame() {}
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  virtual void on_particle_hit(GameObject&) {}
  virtual void on_pointer_down(const PointerEvent&) {}
  virtual void on_pointer_up(const PointerEvent&) {}

  // Engine side -------------------------------------------------------------
  void bind(GameObject& owner, const ClassInfo* info);
  /// Runs on_create if it has not run (guarded).
  void ensure_created();
  bool created() const { return created_; }
  /// Brings the running state in line with enabled and the hierarchy.
  void sync_running();
  /// Runs on_start once (guarded).
  void run_start();
  /// Stops running and ends the component's life.
  void tear_down();

  /// The frame steps a class has: only those it overrides, when its type was
  /// known where it was made (make_component); every step otherwise. The
  /// pointer bit says it handles pointer events, which makes its object a
  /// widget that pointers find by position.
  enum : std::uint8_t { physics_step = 1, frame_step = 2, late_step = 4, pointer_step = 8, every_step = 15 };
  std::uint8_t steps() const { return steps_; }
  /// The engine's place for it in scene order (0: none yet).
  std::uint64_t order_key() const { return order_key_; }
  void set_order_key(std::uint64_t key) { order_key_ = key; }

 protected:
  Component() = default;

 private:
  friend class RoutineScheduler;
  template <class T, class... Args>
  friend std::unique_ptr<T> make_component(Args&&... args);
  void adopt_routine(RoutineState& state);
  /// Takes an ended routine out of the list (the scheduler recycles it).
  void forget_routine(RoutineState& state);
  /// Empties the list; the states stay linked to each other for the caller.
  RoutineState* take_routines();

  GameObject* owner_ = nullptr;
  const ClassInfo* info_ = nullptr;
  bool enabled_ = true;
  bool running_ = false;
  bool created_ = false;
  bool started_ = false;
  std::uint8_t steps_ = every_step;
  std::uint64_t order_key_ = 0;
  // In start order, linked through the states; each holds a reference to its
  // state.
  RoutineState* first_routine_ = nullptr;
  RoutineState* last_routine_ = nullptr;
  std::size_t routine_count_ = 0;
};

inline void Component::adopt_routine(RoutineState& state) {
  retain(state);
  state.adopted = true;
  state.previous_of_owner = last_routine_;
  state.next_of_owner = nullptr;
  (last_routine_ != nullptr ? last_routine_->next_of_owner : first_routine_) = &state;
  last_routine_ = &state;
  ++routine_count_;
}

inline void Component::forget_routine(RoutineState& state) {
  if (!state.adopted) return;
  state.adopted = false;
  (state.previous_of_owner != nullptr ? state.previous_of_owner->next_of_owner : first_routine_) = state.next_of_owner;
  (state.next_of_owner != nullptr ? state.next_of_owner->previous_of_owner : last_routine_) = state.previous_of_owner;
  state.previous_of_owner = state.next_of_owner = nullptr;
  --routine_count_;
  release(&state);  // the scheduler holds another reference while it calls this
}

namespace component_detail {
// True when T has no on_xxx of its own (the name found is Component's). One
// that cannot be seen from here (not public) counts as its own.
#define HAUNTED_KEEPS_BASE_STEP(step)                                   \
  template <class T>                                                    \
  constexpr bool keeps_base_##step() {                                  \
    if constexpr (requires { &T::step; }) {                             \
      return std::is_same_v<decltype(&T::step), void (Component::*)()>; \
    } else {                                                            \
      return false;                                                     \
    }                                                                   \
  }
HAUNTED_KEEPS_BASE_STEP(on_physics_step)
HAUNTED_KEEPS_BASE_STEP(on_frame)
HAUNTED_KEEPS_BASE_STEP(on_late_frame)
#undef HAUNTED_KEEPS_BASE_STEP

template <class T>
constexpr bool keeps_base_pointer_events() {
  using Handler = void (Component::*)(const PointerEvent&);
  if constexpr (
      requires { &T::on_pointer_down; } && requires { &T::on_pointer_up; }) {
    return std::is_same_v<decltype(&T::on_pointer_down), Handler> &&
           std::is_same_v<decltype(&T::on_pointer_up), Handler>;
  } else {
    return false;
  }
}
}  // namespace component_detail

/// A new component of class T that knows which frame steps T has, so that
/// the engine's passes go only over components with something to do.
template <class T, class... Args>
std::unique_ptr<T> make_component(Args&&... args) {
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  std::uint8_t steps = 0;
  if (!component_detail::keeps_base_on_physics_step<T>()) steps |= Component::physics_step;
  if (!component_detail::keeps_base_on_frame<T>()) steps |= Component::frame_step;
  if (!component_detail::keeps_base_on_late_frame<T>()) steps |= Component::late_step;
  if (!component_detail::keeps_base_pointer_events<T>()) steps |= Component::pointer_step;
  component->steps_ = steps;
  return component;
}

}  // namespace platform
