/*
 * Walks the bindings in stored order and calls each operation by name; a null target is reported
 * and skipped without stopping the loop.
 */
#include "platform/scene_event.h"

#include "platform/component.h"
#include "platform/errors.h"
#include "platform/registry.h"

namespace platform {

void SceneEvent::invoke() const {
  for (const Binding& b : bindings) {
    Component* target = b.target.get();
    if (target == nullptr) {
      report_failure(nullptr, b.operation, "the bound component is none");
      continue;
    }
    call_operation(*target, b.operation, b.arg);
  }
}

}  // namespace platform
