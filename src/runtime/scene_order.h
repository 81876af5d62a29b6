#pragma once
// The scene order of the components, kept up to date as the scene changes
// instead of rebuilt by walking the tree, and for each frame step the list
// of the running components that have that step, in that order.
//
// Every component that takes part gets an order key: keys grow in scene
// order (kept roots first, then the scene's roots; an object's components,
// then its children). A new component takes a key between those of its
// neighbours in scene order, so adding or removing one costs a few map
// operations. Moving objects around (a new parent, a root kept across
// scenes) or replacing the scene renumbers everything before the next pass.
//
// A pass goes over its step's list; components that start running during the
// pass and come later in the order take part in it, removed ones are skipped,
// and the list is compacted when the pass is over.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/errors.h"

namespace runtime {

class SceneOrder {
 public:
  enum Step : std::uint8_t { physics = 0, frame = 1, late = 2 };

  using Roots = std::vector<std::unique_ptr<platform::GameObject>>;
  SceneOrder(const Roots& kept_roots, const Roots& scene_roots) : kept_roots_(kept_roots), scene_roots_(scene_roots) {}

  /// The component began running: it joins the lists of the steps it has.
  void began_running(platform::Component& component);
  /// The component stopped running: it leaves the lists.
  void stopped_running(platform::Component& component);
  /// The component's life ended: it leaves the order.
  void ended(platform::Component& component);
  /// Objects were moved within the tree: renumber before the next pass.
  void invalidate() { stale_ = true; }

  /// Calls `call` on every running, started component that has `step`, in scene order.
  template <class F>
  void run(Step step, const char* step_name, F&& call) {
    if (stale_) rebuild();
    List& list = lists_[step];
    active_ = &list;
    for (cursor_ = 0; cursor_ < list.entries.size(); ++cursor_) {
      platform::Component* c = list.entries[cursor_].component;
      if (c == nullptr || !c->alive() || !c->runs() || !c->started()) continue;
      platform::guarded(c, step_name, [&] { call(*c); });
    }
    active_ = nullptr;
    compact(list);
  }

  /// Drops removed entries (before destroyed components are freed).
  void end_frame();
  /// Components in the list of `step` right now (for tests and benchmarks).
  std::size_t listed(Step step) const;

 private:
  struct Entry {
    std::uint64_t key;
    platform::Component* component;  // nullptr: removed, dropped at the next compaction
  };
  struct List {
    std::vector<Entry> entries;
    std::size_t removed = 0;
  };
  static constexpr std::uint64_t spacing = std::uint64_t{1} << 32;

  void rebuild();
  platform::Component* previous(const platform::Component& component) const;
  void ensure_key(platform::Component& component);
  void insert_key_after(platform::Component* before, platform::Component& component);
  void renumber();
  void insert(List& list, platform::Component& component);
  void remove(List& list, platform::Component& component);
  void compact(List& list);

  const Roots& kept_roots_;
  const Roots& scene_roots_;
  std::map<std::uint64_t, platform::Component*> keyed_;
  std::array<List, 3> lists_;
  std::vector<platform::Component*> chain_;
  List* active_ = nullptr;  // the list a pass is going over
  std::size_t cursor_ = 0;  // and where it is
  bool stale_ = true;
};

}  // namespace runtime
