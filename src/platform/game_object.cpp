/*
 * Keeps a tree in which parents own their children and components, and drives component lifecycles
 * when the tree or an active flag changes. Changes edit the links first, then tell the host, then
 * let refresh_running_state walk the affected subtree. Without a host only the links and flags
 * change, and lifecycle steps wait for attach_to_host. Ending an object's life is separate from
 * freeing it: tear_down marks it dead, while its memory stays with its owner.
 */
#include "platform/game_object.h"

#include <algorithm>
#include <utility>

#include "platform/component.h"
#include "platform/errors.h"
#include "platform/object_host.h"
#include "platform/physics.h"

namespace platform {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
  // Components go before children so that nothing outlives what it points at.
  components_.clear();
  children_.clear();
}

GameObject* GameObject::parent() const { return parent_; }

int GameObject::layer_id() const {
  if (layer_id_ < 0) layer_id_ = layer_index(layer_);
  return layer_id_;
}

GameObject& GameObject::child(std::ptrdiff_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= children_.size()) {
    throw MissingReference("child " + std::to_string(index) + " of '" + path() + "', which has " +
                           std::to_string(children_.size()) + " children");
  }
  return *children_[static_cast<std::size_t>(index)];
}

GameObject* GameObject::find_child(std::string_view name) const {
  for (const auto& c : children_) {
    // A child that was torn down can still be stored here, so dead ones are skipped; among equal
    // names the first live one wins.
    if (c->name() == name && c->alive()) return c.get();
  }
  return nullptr;
}

GameObject* GameObject::find_descendant(std::string_view relative_path) {
  return const_cast<GameObject*>(std::as_const(*this).find_descendant(relative_path));
}

const GameObject* GameObject::find_descendant(std::string_view relative_path) const {
  const GameObject* current = this;
  // For "B/C" the first pass finds B and leaves "C"; the second sees no slash, takes the rest and
  // stops. A missing name ends the walk with nullptr, and a trailing slash changes nothing.
  while (current != nullptr && !relative_path.empty()) {
    const auto slash = relative_path.find('/');
    current = current->find_child(relative_path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    relative_path.remove_prefix(slash + 1);
  }
  return current;
}

// "/A/B/C" gives "A" and "B/C"; "A" gives "A" and an empty rest. Both views point into the
// caller's text, which must outlive them.
std::pair<std::string_view, std::string_view> split_scene_path(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) return {path, {}};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

std::string GameObject::path() const {
  if (parent_ == nullptr) return name_;
  return parent_->path() + "/" + name_;
}

bool GameObject::active_in_hierarchy() const {
  for (const GameObject* o = this; o != nullptr; o = o->parent_) {
    if (!o->active_self_) return false;
  }
  return true;
}

void GameObject::set_active(bool active) {
  if (active_self_ == active || !alive()) return;
  active_self_ = active;
  if (host_ != nullptr) refresh_running_state();
}

void GameObject::refresh_running_state() {
  if (!alive()) return;
  const bool active = active_in_hierarchy();
  // Snapshot: a lifecycle step may add or destroy components and children.
  const std::size_t component_count = components_.size();
  // Indexing survives a reallocation when a step adds a component, and attach_component starts
  // such additions itself. A step can also end the component or this object, hence the repeated
  // alive checks.
  for (std::size_t i = 0; i < component_count && alive(); ++i) {
    Component* c = components_[i].get();
    if (!c->alive()) continue;
    if (active) c->ensure_created();
    if (c->alive()) c->sync_running();
  }
  // Snapshot of the children, kept on a stack shared by the refreshes under
  // way on this thread (this one's subtree and whatever a lifecycle step
  // switches): it stops growing once it has held the deepest such nesting,
  // so switching objects on and off during play does not allocate.
  thread_local std::vector<Ref<GameObject>> refreshing;
  // With three children an outermost refresh owns entries 0 to 2 and a nested one starts at 3. Pop
  // cuts the stack back to first even when a step throws, so the outer ranges stay intact.
  const std::size_t first = refreshing.size();
  struct Pop {
    std::size_t first;
    ~Pop() { refreshing.erase(refreshing.begin() + static_cast<std::ptrdiff_t>(first), refreshing.end()); }
  } pop{first};
  for (const auto& child : children_) refreshing.emplace_back(child.get());
  const std::size_t end = refreshing.size();
  for (std::size_t i = first; i < end; ++i) {
    // Read before the call: a nested refresh may move the stack.
    GameObject* o = refreshing[i].get();
    // A child destroyed by an earlier step reads as null, and one moved to another parent no
    // longer belongs to this walk.
    if (o != nullptr && o->parent_ == this) o->refresh_running_state();
  }
}

GameObject& GameObject::add_child(std::unique_ptr<GameObject> child) {
  GameObject& ref = *child;
  child->parent_ = this;
  child->transform_.mark_stale();
  children_.push_back(std::move(child));
  // The parent link must be in place by now, because attaching runs lifecycle steps that depend on
  // the ancestors' active flags.
  if (host_ != nullptr) {
    host_->on_structure_changed();
    ref.attach_to_host(host_);
  }
  return ref;
}

GameObject& GameObject::create_child(std::string name) {
  return add_child(std::make_unique<GameObject>(std::move(name)));
}

std::unique_ptr<GameObject> GameObject::release_child(GameObject& child) {
  // From the end: objects spawned last are the ones destroyed soonest.
  auto rit = std::find_if(children_.rbegin(), children_.rend(), [&](const auto& c) { return c.get() == &child; });
  if (rit == children_.rend()) return nullptr;
  // base() of a reverse iterator points one element past its own, hence the step first: for the
  // last of three children this yields end() - 1.
  auto it = std::next(rit).base();
  std::unique_ptr<GameObject> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  owned->transform_.mark_stale();
  if (host_ != nullptr) host_->on_structure_changed();
  return owned;
}

void GameObject::set_parent(GameObject* new_parent) {
  if (new_parent == parent_ || new_parent == this) return;
  // A cycle would make path() recurse without end, so it is ruled out before anything is detached.
  for (GameObject* o = new_parent; o != nullptr; o = o->parent_) {
    if (o == this) throw MissingReference("cannot move '" + path() + "' under its own descendant");
  }
  // Read while the old parent is still linked and written back under the new one, so the local
  // values adapt and the world pose stays.
  const Vec3 world_position = transform_.position();
  const Quat world_rotation = transform_.rotation();
  std::unique_ptr<GameObject> owned;
  if (parent_ != nullptr) {
    owned = parent_->release_child(*this);
  } else if (host_ != nullptr) {
    owned = host_->release_root(*this);
  }
  if (!owned) return;  // not owned by anything we know: leave it where it is
  ObjectHost* host = host_;
  if (new_parent != nullptr) {
    owned->parent_ = new_parent;
    owned->transform_.mark_stale();
    new_parent->children_.push_back(std::move(owned));
  } else if (host != nullptr) {
    host->adopt_root(std::move(owned));
  }
  transform_.set_position(world_position);
  transform_.set_rotation(world_rotation);
  if (host != nullptr) {
    host->on_reordered();
    refresh_running_state();
  }
}

Component& GameObject::add_component(std::unique_ptr<Component> component, const ClassInfo* info) {
  Component& ref = *component;
  attach_component(std::move(component), info);
  return ref;
}

void GameObject::attach_component(std::unique_ptr<Component> component, const ClassInfo* info) {
  Component* c = component.get();
  // Bound before it is stored, so its lifecycle steps already have their owner. On an inactive
  // object creation waits for a later refresh.
  c->bind(*this, info);
  components_.push_back(std::move(component));
  if (host_ != nullptr) {
    host_->on_structure_changed();
    if (active_in_hierarchy()) c->ensure_created();
    if (c->alive()) c->sync_running();
  }
}

void GameObject::set_host_recursive(ObjectHost* host) {
  host_ = host;
  for (auto& child : children_) child->set_host_recursive(host);
}

void GameObject::attach_to_host(ObjectHost* host) {
  // The whole subtree gets its host before a lifecycle step runs, so a step in the first object
  // can already use a descendant's host.
  set_host_recursive(host);
  refresh_running_state();
}

void GameObject::tear_down() {
  if (!alive()) return;
  // Snapshot: a deactivation step may add or remove objects.
  std::vector<Component*> components;
  for (auto& c : components_) components.push_back(c.get());
  // Components stop before the children are torn down, and kill() comes last, so this object still
  // counts as alive during those steps.
  for (Component* c : components) c->tear_down();
  std::vector<GameObject*> children;
  for (auto& child : children_) children.push_back(child.get());
  for (GameObject* child : children) child->tear_down();
  kill();
}

void destroy(GameObject& object) {
  if (ObjectHost* host = object.host()) {
    host->destroy_later(object);
  } else {
    // Without a host there is no end of frame to wait for: the object ends now, but a parent still
    // stores it.
    object.tear_down();
  }
}

void destroy_now(GameObject& object) {
  if (ObjectHost* host = object.host()) {
    host->destroy_now(object);
  } else {
    object.tear_down();
  }
}

void keep_across_scenes(GameObject& object) {
  if (ObjectHost* host = object.host()) host->keep_across_scenes(object);
}

}  // namespace platform
