#pragma once
// What a scene object needs from the engine that runs it. The reference
// runtime implements it; a host engine adapter would too.

#include <memory>

namespace platform {

class Component;
class GameObject;

class ObjectHost {
 public:
  virtual ~ObjectHost() = default;
  /// A component began to run; it gets its start step at the next frame's start
  /// if it has not started yet.
  virtual void on_began_running(Component& component) = 0;
  /// The component stopped running (it is disabled, deactivated or destroyed).
  virtual void on_stopped_running(Component& component) = 0;
  /// The component's life ended.
  virtual void on_component_ended(Component& component) = 0;
  /// Objects or components were added or removed.
  virtual void on_structure_changed() = 0;
  /// Objects were moved to another place in the tree.
  virtual void on_reordered() = 0;
  /// Destroys the object and its subtree at the end of the frame.
  virtual void destroy_later(GameObject& object) = 0;
  /// Destroys the object and its subtree now. Memory stays valid to frame end.
  virtual void destroy_now(GameObject& object) = 0;
  /// Keeps the root object that holds `object` when the scene is replaced.
  virtual void keep_across_scenes(GameObject& object) = 0;
  /// Takes ownership of an object that becomes a scene root.
  virtual void adopt_root(std::unique_ptr<GameObject> object) = 0;
  /// Gives up a scene root (to move it under another object).
  virtual std::unique_ptr<GameObject> release_root(GameObject& object) = 0;
};

}  // namespace platform
