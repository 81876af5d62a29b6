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
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Component;
struct OperationInfo;
struct RoutineState;

class Routine {
 public:
  struct promise_type {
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

struct RoutineState : std::enable_shared_from_this<RoutineState> {
  static constexpr std::size_t no_slot = static_cast<std::size_t>(-1);

  Routine::Handle handle;
  Component* owner = nullptr;
  std::string name;
  WaitKind wait = WaitKind::none;
  std::uint64_t wait_frame = 0;  // frame in which the wait began
  std::uint64_t wait_order = 0;  // when the wait began among all waits (unique)
  double wait_since = 0.0;       // scaled time at which the wait began
  double wait_seconds = 0.0;
  std::weak_ptr<RoutineState> awaited;
  std::uint32_t awaited_generation = 0;
  // States are reused for later routines; a handle or a wait that refers to
  // an earlier generation reads the routine it meant as ended.
  std::uint32_t generation = 0;
  std::size_t owner_slot = no_slot;  // index in the owner's list of routines
  bool running = false;              // inside resume() right now
  bool ended = false;                // finished or cancelled; never resumes again
};

/// Refers to a started routine; reads as finished once it has ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(std::weak_ptr<RoutineState> state, std::uint32_t generation)
      : state_(std::move(state)), generation_(generation) {}
  bool finished() const {
    auto s = state_.lock();
    return !s || s->ended || s->generation != generation_;
  }
  const std::weak_ptr<RoutineState>& state() const { return state_; }
  std::uint32_t generation() const { return generation_; }

 private:
  std::weak_ptr<RoutineState> state_;
  std::uint32_t generation_ = 0;
};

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
  void end(const std::shared_ptr<RoutineState>& state);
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

  /// Takes back the state of a routine that has ended and is no longer
  /// executing, for a later start (so that a start allocates only the frame).
  void recycle(std::shared_ptr<RoutineState> state);

 private:
  struct Wait {
    std::weak_ptr<RoutineState> state;
    std::uint64_t order = 0;  // the state's wait_order when queued; stale once it differs
    double due = 0.0;         // timed waits: scaled time from which it is (about) due
  };
  struct LaterDue {
    bool operator()(const Wait& a, const Wait& b) const {
      return a.due > b.due || (a.due == b.due && a.order > b.order);
    }
  };

  void resume(RoutineState& state);
  void release_executing(RoutineState& state);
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
  std::vector<std::shared_ptr<RoutineState>> spare_;
  std::vector<std::shared_ptr<RoutineState>> executing_;  // ended while executing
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
