/*
 * Carries a component through its life: binding to an object, creation, switching between running
 * and stopped, and the final teardown. The running state is derived from the enabled flag and the
 * object's hierarchy, and the hooks fire only when it changes. Timed routines hang on a list that
 * each component owns and that is emptied when it stops running; delayed invocations are left to
 * the scheduler and outlast a disable.
 */
#include "platform/component.h"

#include <algorithm>
#include <utility>

#include "platform/errors.h"
#include "platform/object_host.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

// Destroys the coroutine frames directly, without going through the scheduler. The next link is
// read first because release may free the state.
Component::~Component() {
  for (RoutineState* state = take_routines(); state != nullptr;) {
    RoutineState* next = std::exchange(state->next_of_owner, nullptr);
    state->ended = true;
    if (state->handle) {
      state->handle.destroy();
      state->handle = nullptr;
    }
    release(state);
    state = next;
  }
}

std::string Component::class_name() const {
  if (info_ != nullptr) return info_->name();
  return readable_type_name(typeid(*this));
}

void Component::bind(GameObject& owner, const ClassInfo* info) {
  owner_ = &owner;
  info_ = info != nullptr ? info : registry().find(std::type_index(typeid(*this)));
  // A missing reference then names its field, whether the component came
  // from a scene file or from code.
  if (info_ != nullptr && info_->type() == std::type_index(typeid(*this))) info_->label_references(*this);
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled || !alive()) return;
  enabled_ = enabled;
  sync_running();
}

void Component::ensure_created() {
  if (created_ || !alive()) return;
  // Set before the hook, so that a nested call does not run on_create twice.
  created_ = true;
  guarded(this, "on_create", [this] { on_create(); });
}

void Component::sync_running() {
  if (owner_ == nullptr || owner_->host() == nullptr) return;
  const bool should_run = alive() && enabled_ && owner_->active_in_hierarchy();
  if (should_run == running_) return;
  // Changed before the hooks run: on_enable can already start routines, while on_disable finds
  // them ended and cannot start new ones.
  running_ = should_run;
  if (should_run) {
    owner_->host()->on_began_running(*this);
    guarded(this, "on_enable", [this] { on_enable(); });
  } else {
    owner_->host()->on_stopped_running(*this);
    stop_all_routines();
    guarded(this, "on_disable", [this] { on_disable(); });
  }
}

void Component::run_start() {
  // started_ is not reset, so enabling the component again does not repeat on_start.
  if (started_ || !running_ || !alive()) return;
  started_ = true;
  guarded(this, "on_start", [this] { on_start(); });
}

void Component::tear_down() {
  if (!alive()) return;
  ObjectHost* host = owner_ != nullptr ? owner_->host() : nullptr;
  if (running_) {
    running_ = false;
    if (host != nullptr) host->on_stopped_running(*this);
    stop_all_routines();
    guarded(this, "on_disable", [this] { on_disable(); });
  }
  stop_all_routines();
  // Invocations survive a disable, so they must be cancelled here, before the component's life
  // ends.
  if (services().routines != nullptr) services().routines->cancel(*this);
  // Comes after on_disable, so that hook still sees a living component; from here on another
  // tear_down returns at once.
  kill();
  if (host != nullptr) host->on_component_ended(*this);
}

RoutineHandle Component::start_routine(std::string_view name, Routine routine) {
  if (!running_) {
    log(class_name() + "." + std::string(name) + ": routine not started, the component is not running");
    return {};
  }
  return routines().start(*this, name, std::move(routine));
}

void Component::stop_all_routines() {
  if (first_routine_ == nullptr) return;
  // Taken out first: ending a routine runs the destructors in its frame, and
  // those may start routines of this component again.
  RoutineScheduler& scheduler = routines();
  for (RoutineState* state = take_routines(); state != nullptr;) {
    RoutineState* next = std::exchange(state->next_of_owner, nullptr);
    scheduler.end(*state);
    scheduler.recycle(*state);
    release(state);
    state = next;
  }
}

RoutineState* Component::take_routines() {
  RoutineState* first = first_routine_;
  for (RoutineState* state = first; state != nullptr; state = state->next_of_owner) {
    // With this cleared, forget_routine ignores the state, so the list's reference is dropped just
    // once, by the caller's release.
    state->adopted = false;
    state->previous_of_owner = nullptr;
  }
  first_routine_ = last_routine_ = nullptr;
  routine_count_ = 0;
  return first;
}

void Component::invoke(std::string_view operation, float delay) { routines().schedule(*this, operation, delay, 0.0); }

void Component::invoke_repeating(std::string_view operation, float delay, float period) {
  // A zero or negative period becomes 0, the same request that invoke makes for a single call.
  routines().schedule(*this, operation, delay, period > 0 ? period : 0.0);
}

void Component::cancel_invokes() { routines().cancel(*this); }

}  // namespace platform
