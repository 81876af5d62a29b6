// Finding components and the objects that scenario references name: the
// lookups shared with the tour, and resolving a scenario's ObjectRef.

#include "app/scenario_lookup.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <utility>

#include "app/scenario.h"
#include "platform/field_codec.h"
#include "platform/registry.h"
#include "runtime/world.h"

namespace app {

using nlohmann::json;

platform::Component* first_component(const runtime::World& world, std::string_view class_name,
                                     const platform::GameObject* object) {
  if (object != nullptr) {
    // Looks at the object's own components only, not its children's, and skips any that are no
    // longer alive. The class name must match exactly.
    for (const auto& c : object->components()) {
      if (c->alive() && c->class_name() == class_name) return c.get();
    }
    return nullptr;
  }
  const auto all = world.find_components(class_name);
  return all.empty() ? nullptr : all.front();
}

platform::GameObject* referenced_object(const runtime::World& world, const platform::Component& component,
                                        std::string_view field, std::optional<std::size_t> index, std::string* why) {
  // Lets every failure below be a single return: it stores the message if the caller asked for one
  // and gives back nullptr.
  auto fail = [&](std::string message) -> platform::GameObject* {
    if (why != nullptr) *why = std::move(message);
    return nullptr;
  };
  const std::string label = component.class_name() + "." + std::string(field);
  const platform::ClassInfo* info = component.class_info();
  const platform::FieldInfo* field_info = info != nullptr ? info->field(field) : nullptr;
  if (field_info == nullptr)
    return fail(component.class_name() + " has no field '" + std::string(field) + "'" +
                (info != nullptr ? info->suggest_field(field) : ""));
  // Fields only hand out their JSON form, in which a reference is the path of
  // the object it names; the path leads back to the live object.
  json value = field_info->write(component);
  std::string shown = label;
  if (index) {
    shown += "[" + std::to_string(*index) + "]";
    if (!value.is_array()) return fail(label + " is not an array");
    if (*index >= value.size()) {
      return fail(label + " has " + std::to_string(value.size()) + " entries, so no entry " + std::to_string(*index));
    }
    // The json assignment takes its argument by value, so the entry is copied out before the array
    // that holds it is replaced.
    value = value[*index];
  }
  // Null is tested before the string check so that an empty reference gets its own message. An
  // array field read without an index fails the string check, and a plain text field passes it but
  // is then looked up as a path.
  if (value.is_null()) return fail(shown + " is none");
  if (!value.is_string())
    return fail(shown + " does not refer to an object (it holds " + platform::json_type_name(value) + ")");
  platform::GameObject* object = world.find(value.get<std::string>());
  if (object == nullptr)
    return fail(shown + " refers to '" + value.get<std::string>() + "', which is not in the world");
  return object;
}

namespace scenario_detail {

// Finds a starting object, either by path or through a field of a component, then walks down the
// child indices. On nullptr the error always says which stage failed.
platform::GameObject* resolve(const runtime::World& world, const ObjectRef& ref, std::string& error) {
  platform::GameObject* object = nullptr;
  if (ref.component.empty()) {
    object = world.find(ref.path);
    if (object == nullptr) {
      error = "no object at path '" + ref.path + "'";
      return nullptr;
    }
  } else {
    // Only the first live component of the class is tried. If its field is none, the lookup fails
    // rather than moving on to the next component.
    const platform::Component* c = first_component(world, ref.component);
    if (c == nullptr) {
      error = "no live " + ref.component + " component";
      return nullptr;
    }
    object = referenced_object(world, *c, ref.field, ref.index, &error);
    if (object == nullptr) return nullptr;
  }
  // Each index picks a child of the object reached so far: children 1, 0 means the second child,
  // then that one's first child. The bound is checked before child() is called, and an empty list
  // leaves the starting object.
  for (std::size_t i : ref.children) {
    if (i >= object->child_count()) {
      error = "'" + object->path() + "' has " + std::to_string(object->child_count()) + " children, so no child " +
              std::to_string(i);
      return nullptr;
    }
    object = &object->child(static_cast<std::ptrdiff_t>(i));
  }
  return object;
}

// Without an object the class is sought in the whole world; with one, only on that object, with no
// fallback to the world. A null result comes with error filled in, either here or by resolve.
platform::Component* component_for(const runtime::World& world, const std::optional<ObjectRef>& on,
                                   const std::string& class_name, std::string& error) {
  if (!on) {
    platform::Component* c = first_component(world, class_name);
    if (c == nullptr) error = "no live " + class_name + " component";
    return c;
  }
  platform::GameObject* object = resolve(world, *on, error);
  if (object == nullptr) return nullptr;
  platform::Component* c = first_component(world, class_name, object);
  if (c == nullptr) error = "'" + object->path() + "' has no " + class_name + " component";
  return c;
}

}  // namespace scenario_detail

}  // namespace app
