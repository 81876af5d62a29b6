#include "runtime/scene_order.h"

#include <algorithm>
#include <limits>

namespace runtime {

using platform::Component;
using platform::GameObject;

namespace {

constexpr std::uint8_t step_bit(SceneOrder::Step step) { return static_cast<std::uint8_t>(1u << step); }

template <class F>
void for_each_step_of(const Component& c, F&& f) {
  for (SceneOrder::Step step : {SceneOrder::physics, SceneOrder::frame, SceneOrder::late}) {
    if ((c.steps() & step_bit(step)) != 0) f(step);
  }
}

Component* last_live_component(const GameObject& o, std::size_t end) {
  const auto& components = o.components();
  for (std::size_t i = end; i-- > 0;) {
    if (components[i]->alive()) return components[i].get();
  }
  return nullptr;
}

/// The last live component of `o`'s subtree in scene order, or nullptr.
Component* last_in_subtree(const GameObject& o) {
  if (!o.alive()) return nullptr;
  for (std::size_t i = o.child_count(); i-- > 0;) {
    if (Component* c = last_in_subtree(o.child(static_cast<std::ptrdiff_t>(i)))) return c;
  }
  return last_live_component(o, o.components().size());
}

/// Index of `o` in `roots`, searched from the end (new roots are appended), or npos.
std::size_t index_of(const SceneOrder::Roots& roots, const GameObject& o) {
  for (std::size_t i = roots.size(); i-- > 0;) {
    if (roots[i].get() == &o) return i;
  }
  return static_cast<std::size_t>(-1);
}

Component* last_before(const SceneOrder::Roots& roots, std::size_t end) {
  for (std::size_t i = end; i-- > 0;) {
    if (Component* c = last_in_subtree(*roots[i])) return c;
  }
  return nullptr;
}

}  // namespace

Component* SceneOrder::previous(const Component& component) const {
  const GameObject& object = component.game_object();
  const auto& components = object.components();
  std::size_t at = components.size();
  while (at > 0 && components[at - 1].get() != &component) --at;
  if (at > 1) {
    if (Component* c = last_live_component(object, at - 1)) return c;
  }
  // Nothing before it on its object: the last component before the object.
  const GameObject* o = &object;
  while (const GameObject* parent = o->parent()) {
    std::size_t i = parent->child_count();
    while (i > 0 && &parent->child(static_cast<std::ptrdiff_t>(i - 1)) != o) --i;
    for (std::size_t j = i > 0 ? i - 1 : 0; j-- > 0;) {
      if (Component* c = last_in_subtree(parent->child(static_cast<std::ptrdiff_t>(j)))) return c;
    }
    if (Component* c = last_live_component(*parent, parent->components().size())) return c;
    o = parent;
  }
  // A root: kept roots come first, then the scene's.
  if (const std::size_t i = index_of(scene_roots_, *o); i != static_cast<std::size_t>(-1)) {
    if (Component* c = last_before(scene_roots_, i)) return c;
    return last_before(kept_roots_, kept_roots_.size());
  }
  if (const std::size_t i = index_of(kept_roots_, *o); i != static_cast<std::size_t>(-1)) {
    return last_before(kept_roots_, i);
  }
  return nullptr;
}

void SceneOrder::began_running(Component& component) {
  if (!component.alive()) return;
  if (stale_) {
    // Renumbered (and the lists rebuilt) before the next pass; until then a
    // pass under way still sees it.
    for_each_step_of(component, [&](Step step) { lists_[step].entries.push_back({0, &component}); });
    return;
  }
  ensure_key(component);
  for_each_step_of(component, [&](Step step) { insert(lists_[step], component); });
}

void SceneOrder::stopped_running(Component& component) {
  for_each_step_of(component, [&](Step step) { remove(lists_[step], component); });
}

void SceneOrder::ended(Component& component) {
  // It left the lists when it stopped running, which comes first.
  const std::uint64_t key = component.order_key();
  if (key == 0) return;
  if (auto it = keyed_.find(key); it != keyed_.end() && it->second == &component) keyed_.erase(it);
  component.set_order_key(0);
}

std::size_t SceneOrder::listed(Step step) const {
  const List& list = lists_[step];
  return list.entries.size() - list.removed;
}

void SceneOrder::rebuild() {
  keyed_.clear();
  for (List& list : lists_) {
    list.entries.clear();
    list.removed = 0;
  }
  std::uint64_t key = 0;
  auto visit = [&](auto& self, GameObject& o) -> void {
    if (!o.alive()) return;
    for (const auto& c : o.components()) {
      if (!c->alive()) continue;
      key += spacing;
      c->set_order_key(key);
      keyed_.emplace_hint(keyed_.end(), key, c.get());
      if (c->runs()) for_each_step_of(*c, [&](Step step) { lists_[step].entries.push_back({key, c.get()}); });
    }
    for (std::size_t i = 0; i < o.child_count(); ++i) self(self, o.child(static_cast<std::ptrdiff_t>(i)));
  };
  for (const auto& root : kept_roots_) visit(visit, *root);
  for (const auto& root : scene_roots_) visit(visit, *root);
  stale_ = false;
}

void SceneOrder::ensure_key(Component& component) {
  if (component.order_key() != 0) return;
  // Components before it that have no key yet (added together with it) get
  // theirs first, so that each takes its place after a keyed one.
  chain_.clear();
  chain_.push_back(&component);
  Component* before = previous(component);
  while (before != nullptr && before->order_key() == 0) {
    chain_.push_back(before);
    before = previous(*before);
  }
  for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
    insert_key_after(before, **it);
    before = *it;
  }
  chain_.clear();
}

void SceneOrder::insert_key_after(Component* before, Component& component) {
  auto gap = [&] {
    const std::uint64_t low = before != nullptr ? before->order_key() : 0;
    const auto next = before != nullptr ? keyed_.upper_bound(low) : keyed_.begin();
    const std::uint64_t high = next == keyed_.end() ? std::numeric_limits<std::uint64_t>::max() : next->first;
    return std::pair{low, high};
  };
  auto [low, high] = gap();
  if (high - low < 2) {
    renumber();
    std::tie(low, high) = gap();
  }
  // Appending (the common case) keeps the usual spacing, so that a long run
  // of appends does not halve the room every time.
  const std::uint64_t key = high - low > 2 * spacing ? low + spacing : low + (high - low) / 2;
  component.set_order_key(key);
  keyed_.emplace(key, &component);
}

void SceneOrder::renumber() {
  std::map<std::uint64_t, Component*> renumbered;
  std::uint64_t key = 0;
  for (const auto& [old_key, c] : keyed_) {
    key += spacing;
    c->set_order_key(key);
    renumbered.emplace_hint(renumbered.end(), key, c);
  }
  keyed_.swap(renumbered);
  for (List& list : lists_) {
    std::uint64_t last = 0;
    for (Entry& e : list.entries) {
      // Removed entries take their predecessor's key, which keeps the list sorted.
      if (e.component != nullptr) last = e.component->order_key();
      e.key = last;
    }
  }
}

void SceneOrder::insert(List& list, Component& component) {
  const std::uint64_t key = component.order_key();
  auto it = std::lower_bound(list.entries.begin(), list.entries.end(), key,
                             [](const Entry& e, std::uint64_t k) { return e.key < k; });
  // Running again after it stopped in this frame: it takes back its entry,
  // so a pass that is past it (or calling it now) does not call it again.
  for (auto same = it; same != list.entries.end() && same->key == key; ++same) {
    if (same->component == nullptr) {
      same->component = &component;
      --list.removed;
      return;
    }
  }
  const auto pos = static_cast<std::size_t>(it - list.entries.begin());
  list.entries.insert(it, Entry{key, &component});
  if (&list == active_ && pos <= cursor_) ++cursor_;  // the pass stays on the component it is calling
}

void SceneOrder::remove(List& list, Component& component) {
  auto drop = [&](Entry& e) {
    e.component = nullptr;
    ++list.removed;
  };
  const std::uint64_t key = component.order_key();
  auto it = std::lower_bound(list.entries.begin(), list.entries.end(), key,
                             [](const Entry& e, std::uint64_t k) { return e.key < k; });
  for (; it != list.entries.end() && it->key == key; ++it) {
    if (it->component == &component) return drop(*it);
  }
  // Added while the order was stale (not in key order yet).
  for (Entry& e : list.entries) {
    if (e.component == &component) return drop(e);
  }
}

void SceneOrder::compact(List& list) {
  if (list.removed == 0 || &list == active_) return;
  std::erase_if(list.entries, [](const Entry& e) { return e.component == nullptr; });
  list.removed = 0;
}

void SceneOrder::end_frame() {
  for (List& list : lists_) compact(list);
}

}  // namespace runtime
