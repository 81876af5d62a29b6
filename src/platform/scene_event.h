#pragma once
// A list of bindings set in a scene: each names a component and one of its
// operations, with an optional stored argument. Buttons, sliders, zones,
// camera paths and animation events invoke them.

#include <string>
#include <vector>

#include "platform/arg.h"
#include "platform/ref.h"

namespace platform {

class Component;

struct Binding {
  Ref<Component> target;
  std::string operation;
  Arg arg;
};

struct SceneEvent {
  std::vector<Binding> bindings;
  /// Calls every binding in order; each call is guarded on its own, so a
  /// failing one is logged and the rest still run.
  void invoke() const;
  bool empty() const { return bindings.empty(); }
};

}  // namespace platform
