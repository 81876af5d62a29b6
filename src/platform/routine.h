#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Door::open() {
//     co_await wait_seconds(1.0f);   // scaled game time
//     co_await next_frame();
//     co_await wait_for(other);      // another routine of the same owner ends
//   }
//
// Starting a routine (Component::start_routine) runs it at once up to its
// first wait. Waits resume in the engine's routine pass, in the order they
// began waiting; a wait never ends in the frame it began. A routine ends with
// its owner's deactivation or destruction, or when the owner stops all its
// routines; an ended routine never resumes and its frame is freed.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Component;
struct OperationInfo;
struct RoutineState;

namespace routine_frames {
// Coroutine frames of routines come from free lists kept per thread, one per
// size class, so that a start in a running game reuses the frame of a routine
// that ended instead of asking the heap; frames larger than the classes go to
// the global heap. Blocks freed on another thread join that thread's lists.
inline constexpr std::size_t granule = 64;
/// The largest frame served from the free lists.
inline constexpr std::size_t pooled_limit = 1024;
inline constexpr std::size_t size_classes = pooled_limit / granule;
/// Blocks a list keeps at most; more go back to the heap.
inline constexpr std::uint32_t kept_per_class = 512;

struct FreeBlock {
  FreeBlock* next;
};
struct ThreadLists {
  FreeBlock* free[size_classes];
  std::uint32_t kept[size_classes];
  bool open;  // this thread gives its blocks back to the heap when it ends
  bool gone;  // this thread is ending: its lists are emptied, frames go to the heap
};
extern constinit thread_local ThreadLists lists;

void* allocate_slow(std::size_t size);
void release_slow(void* frame, std::size_t size) noexcept;

#if defined(__SANITIZE_ADDRESS__)
#define HAUNTED_POISON_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HAUNTED_POISON_FRAMES 1
#endif
#endif

inline std::size_t class_of(std::size_t size) { return (size == 0 ? 0 : size - 1) / granule; }

// The common case inline; the slow paths also poison free blocks for the
// address sanitizer, which then takes every call.
inline void* allocate(std::size_t size) {
#ifndef HAUNTED_POISON_FRAMES
  if (size <= pooled_limit) {
    const std::size_t c = class_of(size);
    if (FreeBlock* block = lists.free[c]) {
      lists.free[c] = block->next;
      --lists.kept[c];
      return block;
    }
  }
#endif
  return allocate_slow(size);
}

inline void release(void* frame, std::size_t size) noexcept {
#ifndef HAUNTED_POISON_FRAMES
  if (size <= pooled_limit) {
    const std::size_t c = class_of(size);
    if (lists.open && lists.kept[c] < kept_per_class) {
      auto* block = static_cast<FreeBlock*>(frame);
      block->next = lists.free[c];
      lists.free[c] = block;
      ++lists.kept[c];
      return;
    }
  }
#endif
  release_slow(frame, size);
}
}  // namespace routine_frames

class Routine {
 public:
  struct promise_type {
    static void* operator new(std::size_t size) { return routine_frames::allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { routine_frames::release(frame, size); }

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    std::exception_ptr error;
    RoutineState* state = nullptr;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Routine& operator=(Routine&&) = delete;
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  /// Hands the coroutine frame over to the scheduler.
  Handle release() noexcept {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

enum class WaitKind : std::uint8_t { none, frame, seconds, routine };

/// Refers to a started routine; reads as finished once it has ended. Handles
/// belong to the thread that runs the routines (their count is not atomic).
class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(RoutineState* state, std::uint32_t generation);
  RoutineHandle(const RoutineHandle& other);
  RoutineHandle(RoutineHandle&& other) noexcept : state_(other.state_), generation_(other.generation_) {
    other.state_ = nullptr;
  }
  RoutineHandle& operator=(RoutineHandle other) noexcept {
    std::swap(state_, other.state_);
    std::swap(generation_, other.generation_);
    return *this;
  }
  ~RoutineHandle();

  bool finished() const;
  /// The state it refers to, or null for a handle to nothing.
  RoutineState* state() const { return state_; }
  std::uint32_t generation() const { return generation_; }

 private:
  RoutineState* state_ = nullptr;
  std::uint32_t generation_ = 0;
};

/// What the scheduler knows of one routine. States are made by the scheduler,
/// kept while it lives and reused for later routines: a handle or a wait that
/// refers to an earlier generation reads the routine it meant as ended. The
/// frame itself is freed as soon as its routine ends; the state outlives it
/// for the handles, and it outlives the scheduler while anything refers to it.
struct RoutineState {
  Routine::Handle handle;  // null once the frame is freed
  Component* owner = nullptr;
  std::string name;  // kept with the state so that its buffer is reused too
  WaitKind wait = WaitKind::none;
  std::uint64_t wait_frame = 0;  // frame in which the wait began
  std::uint64_t wait_order = 0;  // when the wait began among all waits (unique)
  double wait_since = 0.0;       // scaled time at which the wait began
  double wait_seconds = 0.0;
  RoutineHandle awaited;
  std::uint32_t generation = 0;
  std::uint32_t refs = 0;            // the scheduler's, the owner's and every handle's
  // The owner's list of its routines, in start order, runs through the states
  // themselves, so that joining and leaving it is constant time.
  RoutineState* previous_of_owner = nullptr;
  RoutineState* next_of_owner = nullptr;
  bool adopted = false;  // in its owner's list
  bool running = false;  // inside resume() right now
  bool ended = false;    // finished or cancelled; never resumes again
  bool spare = false;    // in the scheduler's list for reuse
};

inline void retain(RoutineState& state) { ++state.refs; }
/// Drops one reference; the last one frees the state.
inline void release(RoutineState* state) {
  if (--state->refs == 0) delete state;
}

inline RoutineHandle::RoutineHandle(RoutineState* state, std::uint32_t generation)
    : state_(state), generation_(generation) {
  if (state_ != nullptr) retain(*state_);
}
inline RoutineHandle::RoutineHandle(const RoutineHandle& other)
    : state_(other.state_), generation_(other.generation_) {
  if (state_ != nullptr) retain(*state_);
}
inline RoutineHandle::~RoutineHandle() {
  if (state_ != nullptr) release(state_);
}
inline bool RoutineHandle::finished() const {
  return state_ == nullptr || state_->ended || state_->generation != generation_;
}

/// Awaitable: resume in the routine pass of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
/// Awaitable: resume once `seconds` of scaled time have passed.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
/// Awaitable: resume once another routine has ended.
struct WaitRoutine {
  RoutineHandle other;
  bool await_ready() const noexcept { return other.finished(); }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

inline NextFrame next_frame() { return {}; }
inline WaitSeconds wait_seconds(double seconds) { return {seconds}; }
inline WaitRoutine wait_for(RoutineHandle other) { return {std::move(other)}; }

/// Keeps the waiting routines and the pending invocations of one engine and
/// resumes them when their time has come. Driven by the engine's frame loop.
class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();

  /// Runs a new routine of `owner` up to its first wait.
  RoutineHandle start(Component& owner, std::string_view name, Routine routine);
  /// Ends one routine (its frame is freed once it is not executing).
  void end(RoutineState& state);
  /// Waits of at least this much less than asked still count as over, so that
  /// summing frame times in floating point cannot add a frame.
  static constexpr double time_tolerance = 1e-6;

  void enqueue(RoutineState& state);

  /// The engine's routine pass: resumes every routine whose wait is over, in
  /// the order in which they began waiting.
  void resume_due(std::uint64_t frame, double scaled_time);

  struct Invocation {
    Component* target = nullptr;
    std::weak_ptr<struct LifeToken> token;
    const OperationInfo* operation = nullptr;  // resolved once, when scheduled
    double due = 0.0;
    double period = 0.0;  // 0: once
    std::uint64_t since_frame = 0;
    bool finished = false;
    std::uint64_t order = 0;  // when it was scheduled: due ones fire in this order
  };
  void schedule(Component& target, std::string_view operation, double delay, double period);
  void cancel(const Component& target);
  /// The engine's invocation pass: calls every operation whose time has come.
  void run_due_invocations(std::uint64_t frame, double scaled_time);

  std::uint64_t frame() const { return frame_; }
  double scaled_time() const { return time_; }
  void set_clock(std::uint64_t frame, double scaled_time) {
    frame_ = frame;
    time_ = scaled_time;
  }
  /// Routines waiting in any way (cancelled timed waits may still count until compacted).
  std::size_t waiting_count() const { return next_frame_.size() + timers_.size() + routine_waits_.size(); }

  /// Takes back the state of a routine that has ended, is no longer executing
  /// and has left its owner's list, for a later start; does nothing otherwise.
  void recycle(RoutineState& state);
  /// States made so far (each kept for reuse while the scheduler lives).
  std::size_t state_count() const { return states_.size(); }

 private:
  // A wait refers to its state by pointer: the scheduler keeps every state it
  // made as long as it lives, and waits live in it.
  struct Wait {
    RoutineState* state = nullptr;
    std::uint64_t order = 0;  // the state's wait_order when queued; stale once it differs
    double due = 0.0;         // timed waits: scaled time from which it is (about) due
  };
  struct LaterDue {
    bool operator()(const Wait& a, const Wait& b) const {
      return a.due > b.due || (a.due == b.due && a.order > b.order);
    }
  };

  void resume(RoutineState& state);
  void finish(RoutineState& state);
  bool is_due(const RoutineState& state) const;
  void compact_timers();

  // Each kind of wait in its own structure, so that a pass touches only what
  // is due: next-frame waits in a list, timed waits in a heap on their due
  // time, waits for another routine in a list checked every pass. A pass
  // gathers the due ones and resumes them in the order the waits began.
  std::vector<Wait> next_frame_;
  std::vector<Wait> timers_;  // a heap ordered by LaterDue
  std::vector<Wait> routine_waits_;
  std::vector<Wait> gathered_;
  std::vector<Wait> scratch_;
  std::size_t dead_timers_ = 0;  // timed waits in the heap whose routine has ended
  std::uint64_t next_wait_order_ = 1;
  std::vector<RoutineState*> states_;  // every state made; one reference each
  std::vector<RoutineState*> spare_;
  // Invocations in a heap on their due time (InvocationLaterDue), so that
  // waiting ones cost nothing per frame; cancelled ones stay until they come
  // up or are the larger part.
  struct InvocationLaterDue {
    bool operator()(const Invocation& a, const Invocation& b) const {
      return a.due > b.due || (a.due == b.due && a.order > b.order);
    }
  };
  std::vector<Invocation> invocations_;
  std::vector<Invocation> firing_;
  std::size_t cancelled_invocations_ = 0;
  std::uint64_t next_invocation_order_ = 1;
  std::uint64_t frame_ = 0;
  double time_ = 0.0;
};

}  // namespace platform
