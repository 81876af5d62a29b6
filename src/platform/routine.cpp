#include "platform/routine.h"

#include <algorithm>
#include <cmath>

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
  auto live = [](const std::weak_ptr<RoutineState>& weak, std::uint32_t generation) {
    auto state = weak.lock();
    return state && !state->ended && state->generation == generation ? state : nullptr;
  };
  for (auto next = live(other.state(), other.generation()); next;
       next = next->wait == WaitKind::routine ? live(next->awaited, next->awaited_generation) : nullptr) {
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
  s.awaited_generation = other.generation();
  r.enqueue(s);
}

RoutineScheduler::RoutineScheduler() = default;
RoutineScheduler::~RoutineScheduler() = default;

RoutineHandle RoutineScheduler::start(Component& owner, std::string_view name, Routine routine) {
  std::shared_ptr<RoutineState> state;
  if (spare_.empty()) {
    state = std::make_shared<RoutineState>();
  } else {
    state = std::move(spare_.back());
    spare_.pop_back();
  }
  state->handle = routine.release();
  state->owner = &owner;
  state->name.assign(name);
  state->ended = false;
  state->handle.promise().state = state.get();
  RoutineHandle handle(state, state->generation);
  RoutineState& started = *state;
  // The owner keeps it alive from here on (moved, not copied: a start is a
  // hot path, and every copy of a shared_ptr is an atomic operation).
  owner.adopt_routine(std::move(state));
  resume(started);
  return handle;
}

void RoutineScheduler::recycle(std::shared_ptr<RoutineState> state) {
  if (state->running) {
    // Ended while executing (it stopped its own owner): kept alive until
    // resume() is back from it.
    executing_.push_back(std::move(state));
    return;
  }
  if (state->handle) return;
  constexpr std::size_t kept = 1024;
  if (spare_.size() >= kept) return;
  ++state->generation;
  state->owner = nullptr;
  state->wait = WaitKind::none;
  state->awaited.reset();
  state->owner_slot = RoutineState::no_slot;
  spare_.push_back(std::move(state));
}

void RoutineScheduler::end(const std::shared_ptr<RoutineState>& state) {
  if (!state->ended && state->wait == WaitKind::seconds) ++dead_timers_;
  state->ended = true;
  // A routine that is executing right now (it switched its own owner off) is
  // freed by resume() once it reaches its next wait.
  if (!state->running && state->handle) {
    state->handle.destroy();
    state->handle = nullptr;
  }
}

void RoutineScheduler::enqueue(RoutineState& state) {
  state.wait_order = next_wait_order_++;
  Wait wait{state.weak_from_this(), state.wait_order, 0.0};
  switch (state.wait) {
    case WaitKind::frame:
      next_frame_.push_back(std::move(wait));
      break;
    case WaitKind::seconds:
      wait.due = state.wait_since + state.wait_seconds - time_tolerance;
      timers_.push_back(std::move(wait));
      std::push_heap(timers_.begin(), timers_.end(), LaterDue{});
      break;
    case WaitKind::routine:
      routine_waits_.push_back(std::move(wait));
      break;
    case WaitKind::none:
      break;
  }
}

void RoutineScheduler::resume(RoutineState& state) {
  if (state.ended || !state.handle) return;
  state.wait = WaitKind::none;
  state.running = true;
  state.handle.resume();
  state.running = false;
  if (state.ended) {
    // Cancelled while it ran, or failed at a wait.
    finish(state);
    release_executing(state);  // the last use of `state`
    return;
  }
  if (!state.handle.done()) return;
  if (std::exception_ptr error = state.handle.promise().error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      report_failure(state.owner, state.name, e.what());
    } catch (...) {
      report_failure(state.owner, state.name, "unexpected error");
    }
  }
  finish(state);  // may recycle or free `state`
}

void RoutineScheduler::release_executing(RoutineState& state) {
  for (auto it = executing_.begin(); it != executing_.end(); ++it) {
    if (it->get() == &state) {
      std::shared_ptr<RoutineState> last = std::move(*it);
      executing_.erase(it);
      recycle(std::move(last));
      return;
    }
  }
}

void RoutineScheduler::finish(RoutineState& state) {
  state.ended = true;
  if (state.handle) {
    state.handle.destroy();
    state.handle = nullptr;
  }
  if (state.owner != nullptr) state.owner->forget_routine(&state);  // may recycle `state`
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
      return !other || other->ended || other->generation != s.awaited_generation;
    }
    case WaitKind::none:
      return false;
  }
  return false;
}

void RoutineScheduler::compact_timers() {
  std::erase_if(timers_, [](const Wait& w) {
    auto state = w.state.lock();
    return !state || state->ended || state->wait_order != w.order;
  });
  std::make_heap(timers_.begin(), timers_.end(), LaterDue{});
  dead_timers_ = 0;
}

void RoutineScheduler::resume_due(std::uint64_t frame, double scaled_time) {
  set_clock(frame, scaled_time);
  // Ended timed waits stay in the heap until due; once they are the larger
  // part it is rebuilt, so that its size follows the routines still waiting.
  if (dead_timers_ > 64 && dead_timers_ * 2 > timers_.size()) compact_timers();

  gathered_.clear();
  scratch_.swap(next_frame_);
  next_frame_.clear();
  for (auto& wait : scratch_) {
    // A wait that began earlier in this frame (before the pass) stays.
    auto state = wait.state.lock();
    if (!state || state->ended || state->wait_order != wait.order) continue;
    (state->wait_frame < frame_ ? gathered_ : next_frame_).push_back(std::move(wait));
  }
  scratch_.clear();

  // The heap's order is only about right (the key rounds); the exact test
  // decides, and what it refuses goes back in.
  const double slack = 1e-9 * (1.0 + std::abs(time_));
  while (!timers_.empty() && timers_.front().due <= time_ + slack) {
    std::pop_heap(timers_.begin(), timers_.end(), LaterDue{});
    Wait wait = std::move(timers_.back());
    timers_.pop_back();
    auto state = wait.state.lock();
    if (!state || state->ended || state->wait_order != wait.order) {
      if (dead_timers_ > 0) --dead_timers_;
      continue;
    }
    (is_due(*state) ? gathered_ : scratch_).push_back(std::move(wait));
  }
  for (auto& wait : scratch_) {
    timers_.push_back(std::move(wait));
    std::push_heap(timers_.begin(), timers_.end(), LaterDue{});
  }
  scratch_.clear();

  // Waits for another routine are decided at their turn: the other one may
  // end earlier in this very pass.
  for (auto& wait : routine_waits_) gathered_.push_back(std::move(wait));
  routine_waits_.clear();

  std::sort(gathered_.begin(), gathered_.end(), [](const Wait& a, const Wait& b) { return a.order < b.order; });
  for (auto& wait : gathered_) {
    std::shared_ptr<RoutineState> state = wait.state.lock();
    if (!state || state->ended || state->wait_order != wait.order || state->wait == WaitKind::none) continue;
    if (state->wait == WaitKind::routine && !is_due(*state)) {
      scratch_.push_back(std::move(wait));
      continue;
    }
    resume(*state);
  }
  // Still waiting for their routine, ahead of the waits that began during the pass.
  scratch_.insert(scratch_.end(), std::make_move_iterator(routine_waits_.begin()),
                  std::make_move_iterator(routine_waits_.end()));
  routine_waits_.swap(scratch_);
  scratch_.clear();
  gathered_.clear();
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
  invocations_.push_back(
      Invocation{&target, target.token(), op, time_ + delay, period, frame_, false, next_invocation_order_++});
  std::push_heap(invocations_.begin(), invocations_.end(), InvocationLaterDue{});
}

void RoutineScheduler::cancel(const Component& target) {
  for (auto& inv : invocations_) {
    if (inv.target == &target && !inv.finished) {
      inv.finished = true;
      ++cancelled_invocations_;
    }
  }
  for (auto& inv : firing_) {  // taken out by a pass under way
    if (inv.target == &target) inv.finished = true;
  }
  if (cancelled_invocations_ > 64 && cancelled_invocations_ * 2 > invocations_.size()) {
    std::erase_if(invocations_, [](const Invocation& inv) { return inv.finished; });
    std::make_heap(invocations_.begin(), invocations_.end(), InvocationLaterDue{});
    cancelled_invocations_ = 0;
  }
}

void RoutineScheduler::run_due_invocations(std::uint64_t frame, double scaled_time) {
  set_clock(frame, scaled_time);
  // Take out what is due (the heap's key is only about right; the exact test
  // decides), fire it in the order it was scheduled, then put back what
  // repeats or was not due after all. Invocations scheduled while firing go
  // into the heap and wait for a later pass.
  const double slack = 1e-9 * (1.0 + std::abs(time_));
  firing_.clear();
  while (!invocations_.empty() && invocations_.front().due - time_tolerance <= time_ + slack) {
    std::pop_heap(invocations_.begin(), invocations_.end(), InvocationLaterDue{});
    Invocation inv = std::move(invocations_.back());
    invocations_.pop_back();
    if (inv.finished) {
      if (cancelled_invocations_ > 0) --cancelled_invocations_;
      continue;
    }
    if (inv.token.expired()) continue;
    firing_.push_back(std::move(inv));
  }
  std::sort(firing_.begin(), firing_.end(), [](const Invocation& a, const Invocation& b) { return a.order < b.order; });
  for (auto& inv : firing_) {
    if (inv.finished) continue;  // cancelled by an earlier one in this pass
    if (inv.token.expired()) {
      inv.finished = true;
      continue;
    }
    if (frame_ <= inv.since_frame || time_ < inv.due - time_tolerance) continue;  // back in the heap as it is
    Component* target = inv.target;
    const OperationInfo* op = inv.operation;  // registry entries live as long as the process
    if (inv.period > 0) {
      inv.due += inv.period;
    } else {
      inv.finished = true;
    }
    guarded(target, op->name, [&] { op->call(*target, Arg{}); });
  }
  for (auto& inv : firing_) {
    if (inv.finished) continue;
    invocations_.push_back(std::move(inv));
    std::push_heap(invocations_.begin(), invocations_.end(), InvocationLaterDue{});
  }
  firing_.clear();
}

}  // namespace platform
