#include "platform/routine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/component.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/services.h"

#ifdef HAUNTED_POISON_FRAMES
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

// Frame pool ------------------------------------------------------------------

namespace routine_frames {

constinit thread_local ThreadLists lists{};

namespace {

#ifdef HAUNTED_POISON_FRAMES
// A pooled block is never returned to the heap, so the sanitizer would not
// see a use of a freed frame: blocks on a free list are poisoned instead.
void poison(void* p, std::size_t size) { ASAN_POISON_MEMORY_REGION(p, size); }
void unpoison(void* p, std::size_t size) { ASAN_UNPOISON_MEMORY_REGION(p, size); }
#else
void poison(void*, std::size_t) {}
void unpoison(void*, std::size_t) {}
#endif

std::size_t class_size(std::size_t c) { return (c + 1) * granule; }

// Gives this thread's blocks back to the heap when the thread ends; made on
// the first block the thread takes from the heap.
struct ListsCleanup {
  ~ListsCleanup() {
    lists.gone = true;
    lists.open = false;
    for (std::size_t c = 0; c < size_classes; ++c) {
      while (FreeBlock* block = lists.free[c]) {
        unpoison(block, class_size(c));
        lists.free[c] = block->next;
        ::operator delete(block);
      }
      lists.kept[c] = 0;
    }
  }
};

void open_lists() {
  thread_local ListsCleanup cleanup;
  (void)cleanup;
  lists.open = true;
}

}  // namespace

void* allocate_slow(std::size_t size) {
  if (size > pooled_limit || lists.gone) return ::operator new(size);
  const std::size_t c = class_of(size);
  if (FreeBlock* block = lists.free[c]) {
    unpoison(block, std::max(size, sizeof(FreeBlock)));
    lists.free[c] = block->next;
    --lists.kept[c];
    return block;
  }
  if (!lists.open) open_lists();
  return ::operator new(class_size(c));
}

void release_slow(void* frame, std::size_t size) noexcept {
  if (size > pooled_limit) {
    ::operator delete(frame, size);
    return;
  }
  const std::size_t c = class_of(size);
  if (!lists.open && !lists.gone) open_lists();
  if (lists.gone || lists.kept[c] >= kept_per_class) {
    ::operator delete(frame, class_size(c));
    return;
  }
  auto* block = static_cast<FreeBlock*>(frame);
  block->next = lists.free[c];
  lists.free[c] = block;
  ++lists.kept[c];
  poison(block, class_size(c));
}

}  // namespace routine_frames

// Waits -------------------------------------------------------------------------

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
  const auto live = [](const RoutineHandle& handle) { return handle.finished() ? nullptr : handle.state(); };
  for (const RoutineState* next = live(other); next != nullptr;
       next = next->wait == WaitKind::routine ? live(next->awaited) : nullptr) {
    if (next == &s) {
      report_failure(s.owner, s.name, "the routine waits for itself to end, which never happens");
      s.ended = true;  // resume() frees it on the way out
      return;
    }
  }
  RoutineScheduler& r = *services().routines;
  s.wait = WaitKind::routine;
  s.wait_frame = r.frame();
  s.awaited = other;
  r.enqueue(s);
}

// Scheduler ---------------------------------------------------------------------

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() {
  // States still referred to (by a handle, or by an owner that outlives the
  // scheduler) stay until the last of those lets go.
  for (RoutineState* state : states_) release(state);
}

RoutineHandle RoutineScheduler::start(Component& owner, std::string_view name, Routine routine) {
  RoutineState* state = nullptr;
  if (spare_.empty()) {
    state = new RoutineState;
    retain(*state);
    states_.push_back(state);
  } else {
    state = spare_.back();
    spare_.pop_back();
    state->spare = false;
  }
  state->handle = routine.release();
  state->owner = &owner;
  // Mostly the same routine again in a reused state: no copy then.
  if (state->name != name) state->name.assign(name);
  state->ended = false;
  state->handle.promise().state = state;
  RoutineHandle handle(state, state->generation);
  owner.adopt_routine(*state);
  resume(*state);
  return handle;
}

void RoutineScheduler::recycle(RoutineState& state) {
  // Ended while executing (it stopped its own owner): resume() brings it
  // back once the routine is out of it.
  if (state.running || state.handle || state.spare || state.adopted) return;
  ++state.generation;
  state.owner = nullptr;
  state.wait = WaitKind::none;
  if (state.awaited.state() != nullptr) state.awaited = RoutineHandle();
  state.spare = true;
  spare_.push_back(&state);
}

void RoutineScheduler::end(RoutineState& state) {
  if (!state.ended && state.wait == WaitKind::seconds) ++dead_timers_;
  state.ended = true;
  // A routine that is executing right now (it switched its own owner off) is
  // freed by resume() once it reaches its next wait.
  if (!state.running && state.handle) {
    state.handle.destroy();
    state.handle = nullptr;
  }
}

void RoutineScheduler::enqueue(RoutineState& state) {
  state.wait_order = next_wait_order_++;
  Wait wait{&state, state.wait_order, 0.0};
  switch (state.wait) {
    case WaitKind::frame:
      next_frame_.push_back(wait);
      break;
    case WaitKind::seconds:
      wait.due = state.wait_since + state.wait_seconds - time_tolerance;
      timers_.push_back(wait);
      std::push_heap(timers_.begin(), timers_.end(), LaterDue{});
      break;
    case WaitKind::routine:
      routine_waits_.push_back(wait);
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
    return;
  }
  if (!state.handle.done()) return;
  if (const std::exception_ptr& error = state.handle.promise().error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      report_failure(state.owner, state.name, e.what());
    } catch (...) {
      report_failure(state.owner, state.name, "unexpected error");
    }
  }
  finish(state);
}

void RoutineScheduler::finish(RoutineState& state) {
  state.ended = true;
  if (state.handle) {
    state.handle.destroy();
    state.handle = nullptr;
  }
  // Its owner may have let go of it already (it stopped its owner's routines).
  if (state.adopted) state.owner->forget_routine(state);
  recycle(state);
}

bool RoutineScheduler::is_due(const RoutineState& s) const {
  if (frame_ <= s.wait_frame) return false;  // never in the frame the wait began
  switch (s.wait) {
    case WaitKind::frame:
      return true;
    case WaitKind::seconds:
      return time_ - s.wait_since >= s.wait_seconds - time_tolerance;
    case WaitKind::routine:
      return s.awaited.finished();
    case WaitKind::none:
      return false;
  }
  return false;
}

void RoutineScheduler::compact_timers() {
  std::erase_if(timers_, [](const Wait& w) { return w.state->ended || w.state->wait_order != w.order; });
  std::make_heap(timers_.begin(), timers_.end(), LaterDue{});
  dead_timers_ = 0;
}

void RoutineScheduler::resume_due(std::uint64_t frame, double scaled_time) {
  set_clock(frame, scaled_time);
  // Ended timed waits stay in the heap until due; once they are the larger
  // part it is rebuilt, so that its size follows the routines still waiting.
  if (dead_timers_ > 64 && dead_timers_ * 2 > timers_.size()) compact_timers();

  gathered_.clear();
  // Sorted in place rather than through a second list, so that both lists
  // keep their buffers from frame to frame.
  std::size_t staying = 0;
  for (const Wait& wait : next_frame_) {
    // A wait that began earlier in this frame (before the pass) stays.
    const RoutineState* state = wait.state;
    if (state->ended || state->wait_order != wait.order) continue;
    if (state->wait_frame < frame_) {
      gathered_.push_back(wait);
    } else {
      next_frame_[staying++] = wait;
    }
  }
  next_frame_.resize(staying);

  // The heap's order is only about right (the key rounds); the exact test
  // decides, and what it refuses goes back in.
  const double slack = 1e-9 * (1.0 + std::abs(time_));
  while (!timers_.empty() && timers_.front().due <= time_ + slack) {
    std::pop_heap(timers_.begin(), timers_.end(), LaterDue{});
    const Wait wait = timers_.back();
    timers_.pop_back();
    const RoutineState* state = wait.state;
    if (state->ended || state->wait_order != wait.order) {
      if (dead_timers_ > 0) --dead_timers_;
      continue;
    }
    (is_due(*state) ? gathered_ : scratch_).push_back(wait);
  }
  for (const Wait& wait : scratch_) {
    timers_.push_back(wait);
    std::push_heap(timers_.begin(), timers_.end(), LaterDue{});
  }
  scratch_.clear();

  // Waits for another routine are decided at their turn: the other one may
  // end earlier in this very pass.
  gathered_.insert(gathered_.end(), routine_waits_.begin(), routine_waits_.end());
  routine_waits_.clear();

  std::sort(gathered_.begin(), gathered_.end(), [](const Wait& a, const Wait& b) { return a.order < b.order; });
  for (const Wait& wait : gathered_) {
    RoutineState& state = *wait.state;
    if (state.ended || state.wait_order != wait.order || state.wait == WaitKind::none) continue;
    if (state.wait == WaitKind::routine && !is_due(state)) {
      scratch_.push_back(wait);
      continue;
    }
    resume(state);
  }
  // Still waiting for their routine, ahead of the waits that began during the
  // pass (copied rather than swapped, so that each list keeps its buffer).
  routine_waits_.insert(routine_waits_.begin(), scratch_.begin(), scratch_.end());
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
