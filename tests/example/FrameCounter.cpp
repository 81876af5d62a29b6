/*
 * Adds step to count on each frame and offers both fields and reset to the registry by name.
 */
#include "example/FrameCounter.h"

#include "platform/services.h"

namespace example {

void FrameCounter::on_frame() { count += step; }

void FrameCounter::reset() {
  // Logged before the clear, so the message carries the count reached.
  platform::log("FrameCounter reset at " + std::to_string(count));
  count = 0;
}

void FrameCounter::describe(platform::ClassBuilder<FrameCounter>& c) {
  c.summary("Counts the frames it runs, by step; reset logs the count and starts again");
  c.field("count", &FrameCounter::count).field("step", &FrameCounter::step);
  c.operation("reset", &FrameCounter::reset);
}

}  // namespace example
