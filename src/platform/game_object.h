#pragma once
// Scene objects: a name, a tag, a layer, an own active flag, a transform,
// ordered children and components.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ref.h"
#include "platform/transform.h"

namespace platform {

class Component;
class ClassInfo;
class ObjectHost;
template <class T, class... Args>
std::unique_ptr<T> make_component(Args&&... args);

class GameObject final : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  const std::string& layer() const { return layer_; }
  void set_layer(std::string layer) {
    layer_ = std::move(layer);
    layer_id_ = -1;
    transform_.tell_watcher();  // the colliders' rays filter by it
  }
  /// The layer's index (layer_index), looked up on the first call after a
  /// change: physics compares it each step, cheaper than the name.
  int layer_id() const;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const;
  std::size_t child_count() const { return children_.size(); }
  /// Child `index`; MissingReference when out of range.
  GameObject& child(std::ptrdiff_t index) const;
  /// The direct child with this name, or nullptr.
  GameObject* find_child(std::string_view name) const;
  /// The descendant at slash-separated `relative_path` ("" is this object), or nullptr.
  GameObject* find_descendant(std::string_view relative_path);
  const GameObject* find_descendant(std::string_view relative_path) const;
  /// Slash-separated path of names from the scene root.
  std::string path() const;

  bool active_self() const { return active_self_; }
  /// Active and every ancestor active.
  bool active_in_hierarchy() const;
  /// Switches the object on or off. The activation and deactivation steps of
  /// every component of the subtree whose running state changes run within
  /// this call.
  void set_active(bool active);

  /// Adds a child; it becomes part of this object's scene at once.
  GameObject& add_child(std::unique_ptr<GameObject> child);
  GameObject& create_child(std::string name);
  /// Moves this object under `new_parent` (nullptr: scene root), keeping its
  /// world position and rotation.
  void set_parent(GameObject* new_parent);

  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto owned = make_component<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach_component(std::move(owned), nullptr);
    return ref;
  }
  Component& add_component(std::unique_ptr<Component> component, const ClassInfo* info);

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// First live component of type T (or derived from it) on this object.
  template <class T>
  T* get_component() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && t->alive()) return t;
    }
    return nullptr;
  }
  /// Like get_component, but MissingReference when there is none.
  template <class T>
  T& need_component() const {
    if (T* t = get_component<T>()) return *t;
    throw MissingReference("no " + readable_type_name(typeid(T)) + " on '" + path() + "'");
  }
  /// First component of type T on this object or its descendants (depth first).
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy()) return nullptr;
    if (T* t = get_component<T>()) return t;
    for (const auto& child : children_) {
      if (T* t = child->get_component_in_children<T>(include_inactive)) return t;
    }
    return nullptr;
  }
  /// First component of type T on this object or its ancestors.
  template <class T>
  T* get_component_in_parent() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent()) {
      if (T* t = o->get_component<T>()) return t;
    }
    return nullptr;
  }

  /// The engine that runs this object, or nullptr while it is not in a scene.
  ObjectHost* host() const { return host_; }

  // Engine side ------------------------------------------------------------
  /// Attaches the subtree to a running engine and runs the creation and
  /// activation steps of everything active in it, in scene order.
  void attach_to_host(ObjectHost* host);
  /// Ends the subtree's life: components stop running, every Ref to the
  /// subtree reads as none. Children first detach from their parent here.
  void tear_down();
  /// Removes and returns the child that owns `child` (for the engine's graveyard).
  std::unique_ptr<GameObject> release_child(GameObject& child);
  /// Re-evaluates the running state of every component in the subtree.
  void refresh_running_state();

 private:
  friend class Transform;
  void attach_component(std::unique_ptr<Component> component, const ClassInfo* info);
  void set_host_recursive(ObjectHost* host);

  std::string name_;
  std::string tag_ = "Untagged";
  std::string layer_ = "Default";
  mutable int layer_id_ = -1;  // -1: not looked up since the last change
  bool active_self_ = true;
  Transform transform_{*this};
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  ObjectHost* host_ = nullptr;
};

/// Splits a scene path ("A/B/C", a leading '/' allowed) into the root's name
/// ("A") and the path below it ("B/C").
std::pair<std::string_view, std::string_view> split_scene_path(std::string_view path);

/// Destroys `object` with its subtree at the end of the frame.
void destroy(GameObject& object);
/// Destroys `object` with its subtree at once; every Ref to it reads as none now.
void destroy_now(GameObject& object);
/// Keeps the scene root holding `object` alive when the scene is replaced.
void keep_across_scenes(GameObject& object);

}  // namespace platform
