// Compiled once per case of PROBE_CASE by tests/CMakeLists.txt: the sound case
// is part of the normal build, every other case must be refused by the
// registry's static assertion (ctest checks the compiler's message).
#include "platform/component.h"
#include "platform/registry.h"

#ifndef PROBE_CASE
#define PROBE_CASE 0
#endif

namespace {

class Counter : public platform::Component {
 public:
  int count = 0;
#if PROBE_CASE == 0  // sound
  static void describe(platform::ClassBuilder<Counter>& c) { c.field("count", &Counter::count); }
#elif PROBE_CASE == 1  // misspelt
  static void Describe(platform::ClassBuilder<Counter>& c) { c.field("count", &Counter::count); }
#elif PROBE_CASE == 2  // not static
  void describe(platform::ClassBuilder<Counter>& c) { c.field("count", &Counter::count); }
#endif
};

#if PROBE_CASE == 3  // only the base's describe, which registers the base's fields
class LoudCounter : public Counter {
 public:
  int volume = 0;
};
#define PROBE_CLASS LoudCounter
#else
#define PROBE_CLASS Counter
#endif

}  // namespace

void register_probe() { platform::registry().add<PROBE_CLASS>("Probe"); }
