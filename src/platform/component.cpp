#include "platform/component.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/object_host.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

Component::~Component() {
  for (auto& state : routines_) {
    if (!state) continue;
    state->ended = true;
    if (state->handle) {
      state->handle.destroy();
      state->handle = nullptr;
    }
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
  created_ = true;
  guarded(this, "on_create", [this] { on_create(); });
}

void Component::sync_running() {
  if (owner_ == nullptr || owner_->host() == nullptr) return;
  const bool should_run = alive() && enabled_ && owner_->active_in_hierarchy();
  if (should_run == running_) return;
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
  if (services().routines != nullptr) services().routines->cancel(*this);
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
  if (routines_.empty()) return;
  auto ending = std::move(routines_);
  routines_.clear();
  live_routines_ = 0;
  RoutineScheduler& scheduler = routines();
  for (auto& state : ending) {
    if (!state) continue;
    state->owner_slot = RoutineState::no_slot;
    scheduler.end(state);
    scheduler.recycle(std::move(state));
  }
}

void Component::adopt_routine(std::shared_ptr<RoutineState> state) {
  state->owner_slot = routines_.size();
  routines_.push_back(std::move(state));
  ++live_routines_;
}

void Component::forget_routine(RoutineState* state) {
  const std::size_t slot = state->owner_slot;
  if (slot >= routines_.size() || routines_[slot].get() != state) return;
  state->owner_slot = RoutineState::no_slot;
  std::shared_ptr<RoutineState> owned = std::move(routines_[slot]);
  --live_routines_;
  while (!routines_.empty() && !routines_.back()) routines_.pop_back();
  if (routines_.size() > 32 && live_routines_ * 2 < routines_.size()) {
    std::erase(routines_, nullptr);
    for (std::size_t i = 0; i < routines_.size(); ++i) routines_[i]->owner_slot = i;
  }
  routines().recycle(std::move(owned));  // the last use of `state`
}

void Component::invoke(std::string_view operation, float delay) { routines().schedule(*this, operation, delay, 0.0); }

void Component::invoke_repeating(std::string_view operation, float delay, float period) {
  routines().schedule(*this, operation, delay, period > 0 ? period : 0.0);
}

void Component::cancel_invokes() { routines().cancel(*this); }

}  // namespace platform
