#pragma once
// The slots of a run's state (app/state_hash.h) as a recording keeps them:
// numbered as they first appear, each with its fields' hashes. The recorder
// turns each checkpoint's state into the changes since the last one; the
// replay applies those changes and compares the table with its own state,
// naming the first slot and field that differ.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/recording.h"
#include "app/state_hash.h"

namespace app {

struct StateDifference {
  enum class Kind {
    field,              // the field's value differs
    only_in_replay,     // the replay has the slot (or field), the recording has not
    only_in_recording,  // the recording has it, the replay has not
    order,              // the same slots and values in another order
  };
  Kind kind = Kind::field;
  std::string object;
  std::string component;
  std::string field;      // empty for a whole slot
  std::size_t count = 1;  // differences at this checkpoint, this one among them
};

class StateTable {
 public:
  /// What turns the table into `now` after frame `frame`; the table is then `now`.
  Checkpoint advance(std::uint64_t frame, const std::vector<SlotState>& now);
  /// Applies a checkpoint read from a file (whose slots decode_recording checked).
  void apply(const Checkpoint& checkpoint);
  /// The first difference between the table and `now` in scene order, or none.
  std::optional<StateDifference> compare(const std::vector<SlotState>& now) const;

 private:
  struct Slot {
    std::string object;
    std::string component;
    std::vector<std::string> fields;
    std::vector<std::uint32_t> hashes;
    bool live = true;
  };
  static std::string key(const std::string& object, const std::string& component) { return object + '\0' + component; }
  void add(std::string object, std::string component, std::vector<std::string> fields,
           std::vector<std::uint32_t> hashes);

  std::vector<Slot> slots_;
  std::map<std::string, std::uint32_t, std::less<>> live_;  // by key()
};

}  // namespace app
