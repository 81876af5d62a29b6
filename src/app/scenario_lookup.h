#pragma once
// Resolving a scenario's object references through the live world.

#include <optional>
#include <string>

#include "app/scenario_model.h"

namespace platform {
class Component;
class GameObject;
}  // namespace platform
namespace runtime {
class World;
}

namespace app::scenario_detail {

/// The object `ref` names, or nullptr with `error` set.
platform::GameObject* resolve(const runtime::World& world, const ObjectRef& ref, std::string& error);

/// The first live `class_name` component, on the object `on` names when
/// given, else anywhere in the world; nullptr with `error` set.
platform::Component* component_for(const runtime::World& world, const std::optional<ObjectRef>& on,
                                   const std::string& class_name, std::string& error);

}  // namespace app::scenario_detail
