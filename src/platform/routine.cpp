#include "platform/routine.h"

#include <algorithm>

#include "platform/component.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

namespace {
RoutineState& state_of(Routine::Handle h) { return *h.promise().state; }
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  RoutineState& s = state_of(h);
  RoutineScheduler& r = *services().routines;
  s.wait = WaitKind::frame;
  s.wait_frame = r.frame();
  r.enqueue(s);
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  RoutineState& s = state_of(h);
  RoutineScheduler& r = *services().routines;
  s.wait = WaitKind::seconds;
  s.wait_frame = r.frame();
  s.wait_since = r.scaled_time();
  s.wait_seconds = seconds;
  r.enqueue(s);
}

void WaitRoutine::await_suspend(Routine::Handle h) const noexcept {
  RoutineState& s = state_of(h);
  // A chain of waits that leads back here (a routine waiting for itself, or
  // for one that waits for it) would never end: the routine fails instead,
  // like any step that cannot go on.
  for (auto next = other.state().lock(); next && !next->ended;
       next = next->wait == WaitKind::routine ? next->awaited.lock() : nullptr) {
    if (next.get() == &s) {
      report_failure(s.owner, s.name, "the routine waits for itself to end, which never happens");
      s.ended = true;  // resume() frees it on the way out
      return;
    }
  }
  RoutineScheduler& r = *services().routines;
  s.wait = WaitKind::routine;
  s.wait_frame = r.frame();
  s.awaited = other.state();
  r.enqueue(s);
}

RoutineScheduler::RoutineScheduler() = default;
RoutineScheduler::~RoutineScheduler() = default;

RoutineHandle RoutineScheduler::start(Component& owner, std::string_view name, Routine routine) {
  auto state = std::make_shared<RoutineState>();
  state->handle = routine.release();
  state->owner = &owner;
  state->name = std::string(name);
  state->handle.promise().state = state.get();
  owner.routines_.push_back(state);
  RoutineHandle handle(state);
  resume(state);
  return handle;
}

void RoutineScheduler::end(const std::shared_ptr<RoutineState>& state) {
  state->ended = true;
  // A routine that is executing right now (it switched its own owner off) is
  // freed by resume() once it reaches its next wait.
  if (!state->running && state->handle) {
    state->handle.destroy();
    state->handle = nullptr;
  }
}

void RoutineScheduler::enqueue(RoutineState& state) { waiting_.push_back(state.weak_from_this()); }

void RoutineScheduler::resume(std::shared_ptr<RoutineState> state) {
  if (state->ended || !state->handle) return;
  state->wait = WaitKind::none;
  state->running = true;
  state->handle.resume();
  state->running = false;
  if (state->ended) {
    // Cancelled while it ran, or failed at a wait.
    finish(*state);
    return;
  }
  if (!state->handle.done()) return;
  if (std::exception_ptr error = state->handle.promise().error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      report_failure(state->owner, state->name, e.what());
    } catch (...) {
      report_failure(state->owner, state->name, "unexpected error");
    }
  }
  finish(*state);
}

void RoutineScheduler::finish(RoutineState& state) {
  state.ended = true;
  if (state.handle) {
    state.handle.destroy();
    state.handle = nullptr;
  }
  if (state.owner != nullptr) state.owner->forget_routine(&state);  // may free `state`
}

bool RoutineScheduler::is_due(const RoutineState& s) const {
  if (frame_ <= s.wait_frame) return false;  // never in the frame the wait began
  switch (s.wait) {
    case WaitKind::frame:
      return true;
    case WaitKind::seconds:
      return time_ - s.wait_since >= s.wait_seconds - time_tolerance;
    case WaitKind::routine: {
      auto other = s.awaited.lock();
      return !other || other->ended;
    }
    case WaitKind::none:
      return false;
  }
  return false;
}

void RoutineScheduler::resume_due(std::uint64_t frame, double scaled_time) {
  set_clock(frame, scaled_time);
  processing_.swap(waiting_);
  waiting_.clear();
  kept_.clear();
  for (auto& entry : processing_) {
    std::shared_ptr<RoutineState> state = entry.lock();
    if (!state || state->ended || state->wait == WaitKind::none) continue;
    if (is_due(*state)) {
      resume(std::move(state));
    } else {
      kept_.push_back(std::move(entry));
    }
  }
  processing_.clear();
  kept_.insert(kept_.end(), waiting_.begin(), waiting_.end());
  waiting_.swap(kept_);
  kept_.clear();
}

void RoutineScheduler::schedule(Component& target, std::string_view operation, double delay, double period) {
  // Resolved now, so that a misspelt name is reported where it was asked for
  // and firing needs no lookup (and no copy of the name).
  const ClassInfo* info = target.class_info();
  const OperationInfo* op = info != nullptr ? info->operation(operation) : nullptr;
  if (op == nullptr) {
    report_failure(&target, operation,
                   "cannot invoke: no such operation on " + target.class_name() +
                       (info != nullptr ? info->suggest_operation(operation) : ""));
    return;
  }
  if (op->arg != ArgKind::none) {
    report_failure(&target, operation, "cannot invoke: the operation takes an argument");
    return;
  }
  invocations_.push_back(Invocation{&target, target.token(), op, time_ + delay, period, frame_, false});
}

void RoutineScheduler::cancel(const Component& target) {
  for (auto& inv : invocations_) {
    if (inv.target == &target) inv.finished = true;
  }
}

void RoutineScheduler::run_due_invocations(std::uint64_t frame, double scaled_time) {
  set_clock(frame, scaled_time);
  const std::size_t count = invocations_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Invocation& inv = invocations_[i];
    if (inv.finished) continue;
    if (inv.token.expired()) {
      inv.finished = true;
      continue;
    }
    if (frame_ <= inv.since_frame || time_ < inv.due - time_tolerance) continue;
    Component* target = inv.target;
    const OperationInfo* op = inv.operation;  // registry entries live as long as the process
    if (inv.period > 0) {
      inv.due += inv.period;
    } else {
      inv.finished = true;
    }
    // The call may append to invocations_: nothing of `inv` is used after it.
    guarded(target, op->name, [&] { op->call(*target, Arg{}); });
  }
  std::erase_if(invocations_, [](const Invocation& inv) { return inv.finished; });
}

}  // namespace platform
