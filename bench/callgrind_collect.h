#pragma once
// Instruction counts of chosen frames alone: run the benchmark under
// `valgrind --tool=callgrind --collect-atstart=no` and only what lies between
// a CountedSpan's construction and destruction (or two calls of
// toggle_counting) is counted: the setup, the baselines and the benchmark's
// own loop are left out. Counts are free of
// the machine's noise, so a cost's growth with the work shows exactly. Off
// valgrind each toggle is a handful of instructions.

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define HAUNTED_CALLGRIND_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define HAUNTED_CALLGRIND_TOGGLE() ((void)0)
#endif

namespace bench {

/// Switches callgrind's counting on where it was off, and off where it was on.
inline void toggle_counting() { HAUNTED_CALLGRIND_TOGGLE(); }

class CountedSpan {
 public:
  CountedSpan() { toggle_counting(); }
  ~CountedSpan() { toggle_counting(); }
  CountedSpan(const CountedSpan&) = delete;
  CountedSpan& operator=(const CountedSpan&) = delete;
};

}  // namespace bench
