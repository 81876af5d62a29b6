/*
 * Keeps a growing list of slots and a map from each live name to its slot number, and turns whole
 * states into checkpoints and back. advance() diffs a new state against the table and updates the
 * table as it goes, apply() makes the same edits from a checkpoint, and compare() only reads. A
 * slot's number is its index in slots_, so a slot that ends is marked dead and stays in the list.
 * Both sides must add slots in the same order, or later checkpoints would change the wrong slot.
 */
#include "app/state_table.h"

#include <algorithm>

namespace app {

void StateTable::add(std::string object, std::string component, std::vector<std::string> fields,
                     std::vector<std::uint32_t> hashes) {
  // The number is taken before the push, so it equals the new slot's index. The key is built here
  // because the next line moves both strings away.
  live_[key(object, component)] = static_cast<std::uint32_t>(slots_.size());
  slots_.push_back({std::move(object), std::move(component), std::move(fields), std::move(hashes), true});
}

Checkpoint StateTable::advance(std::uint64_t frame, const std::vector<SlotState>& now) {
  Checkpoint c;
  c.frame = frame;
  c.state = state_hash(now);
  std::vector<bool> seen(slots_.size(), false);
  std::vector<const SlotState*> appearing;
  for (const SlotState& s : now) {
    const auto it = live_.find(key(s.object, s.component));
    // A live name with another field list is treated as new: its old slot stays unseen, is retired
    // below, and the entry gets a fresh number.
    if (it == live_.end() || slots_[it->second].fields != s.fields) {
      appearing.push_back(&s);
      continue;
    }
    Slot& slot = slots_[it->second];
    seen[it->second] = true;
    Checkpoint::Changed changed{it->second, {}};
    for (std::size_t f = 0; f < s.hashes.size(); ++f) {
      if (slot.hashes[f] == s.hashes[f]) continue;
      changed.fields.push_back({static_cast<std::uint32_t>(f), s.hashes[f]});
      slot.hashes[f] = s.hashes[f];
    }
    if (!changed.fields.empty()) c.changed.push_back(std::move(changed));
  }
  std::sort(c.changed.begin(), c.changed.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
  // What is gone goes first, so that a slot of the same name can appear anew in its place.
  for (std::uint32_t id = 0; id < seen.size(); ++id) {
    if (!slots_[id].live || seen[id]) continue;
    slots_[id].live = false;
    live_.erase(key(slots_[id].object, slots_[id].component));
    c.gone.push_back(id);
  }
  for (const SlotState* s : appearing) {
    if (auto it = live_.find(key(s->object, s->component)); it != live_.end()) {
      // The same name with other fields (another build's class): the old slot ends here.
      slots_[it->second].live = false;
      c.gone.push_back(it->second);
      live_.erase(it);
    }
    // Numbers are not reused: with slots 0 to 2 and slot 1 gone, the next slot to appear becomes
    // 3.
    c.appeared.push_back({s->object, s->component, s->fields, s->hashes});
    add(s->object, s->component, s->fields, s->hashes);
  }
  return c;
}

void StateTable::apply(const Checkpoint& checkpoint) {
  // Removal has to come before addition: when a name ends and reappears in one checkpoint, erasing
  // later would drop the new slot's entry from live_.
  for (const std::uint32_t id : checkpoint.gone) {
    if (id >= slots_.size() || !slots_[id].live) continue;
    slots_[id].live = false;
    live_.erase(key(slots_[id].object, slots_[id].component));
  }
  // The slots that appear are numbered after every slot before them, as advance() numbers them.
  for (const auto& a : checkpoint.appeared) add(a.object, a.component, a.fields, a.hashes);
  for (const auto& changed : checkpoint.changed) {
    if (changed.slot >= slots_.size()) continue;
    Slot& slot = slots_[changed.slot];
    for (const auto& f : changed.fields) {
      if (f.field < slot.hashes.size()) slot.hashes[f.field] = f.hash;
    }
  }
}

std::optional<StateDifference> StateTable::compare(const std::vector<SlotState>& now) const {
  std::optional<StateDifference> first;
  std::size_t count = 0;
  auto note = [&](StateDifference::Kind kind, const std::string& object, const std::string& component,
                  const std::string& field) {
    if (!first) first = StateDifference{kind, object, component, field, 0};
    ++count;
  };
  std::vector<bool> matched(slots_.size(), false);
  for (const SlotState& s : now) {
    const auto it = live_.find(key(s.object, s.component));
    if (it == live_.end()) {
      note(StateDifference::Kind::only_in_replay, s.object, s.component, "");
      continue;
    }
    matched[it->second] = true;
    const Slot& slot = slots_[it->second];
    for (std::size_t f = 0; f < s.fields.size(); ++f) {
      // Fields by name: the replaying build may register them in another order, or others.
      std::size_t r = f < slot.fields.size() && slot.fields[f] == s.fields[f] ? f : slot.fields.size();
      // With recorded fields {a, b} and present fields {b, a}, f = 0 finds no match at index 0, so
      // the search gives r = 1 and slot.hashes[1] is compared with s.hashes[0].
      if (r == slot.fields.size())
        r = static_cast<std::size_t>(std::find(slot.fields.begin(), slot.fields.end(), s.fields[f]) -
                                     slot.fields.begin());
      if (r == slot.fields.size()) {
        note(StateDifference::Kind::only_in_replay, s.object, s.component, s.fields[f]);
      } else if (slot.hashes[r] != s.hashes[f]) {
        note(StateDifference::Kind::field, s.object, s.component, s.fields[f]);
      }
    }
    for (const auto& field : slot.fields) {
      if (std::find(s.fields.begin(), s.fields.end(), field) == s.fields.end())
        note(StateDifference::Kind::only_in_recording, s.object, s.component, field);
    }
  }
  for (std::uint32_t id = 0; id < slots_.size(); ++id) {
    if (slots_[id].live && !matched[id])
      note(StateDifference::Kind::only_in_recording, slots_[id].object, slots_[id].component, "");
  }
  // The total is known only after both passes, so it is filled in here; the first difference
  // itself was fixed when it was noted.
  if (first) first->count = count;
  return first;
}

}  // namespace app
