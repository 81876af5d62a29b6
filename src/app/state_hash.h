#pragma once
// The game's state as hashes, for recordings and their replays: every live
// object in scene order, its transform and activity as a slot "Transform",
// and each of its components as a slot of the fields its class registers
// (platform/registry.h; "enabled" first), each field hashed from the value
// the registry writes for it.
//
// Numbers are rounded to a grid of 1/1024 before they are hashed (positions
// to about a millimetre, angles to a thousandth of a degree): the same run
// built by another compiler or with other optimisations may differ in the
// last bits of a float (fused multiply-adds, another libm's sin), and those
// bits must not count as a different run. A value within a rounding error of
// a grid line can still land on either side; a run that reaches one shows
// as a difference of 1/1024 in the field it names.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace runtime {
class World;
}

namespace app {

inline constexpr double state_hash_grid = 1024.0;

struct SlotState {
  std::string object;     // its path
  std::string component;  // the class ("Transform" for the object's own), "#2" after it for a second
  std::vector<std::string> fields;
  std::vector<std::uint32_t> hashes;
  std::uint32_t hash = 0;  // of the field hashes
};

/// Every slot of the world's state, in scene order.
std::vector<SlotState> hash_state(const runtime::World& world);
/// The hash of the whole state: every slot's name and hash in order.
std::uint64_t state_hash(const std::vector<SlotState>& slots);

/// A field's value as the state hash sees it (numbers rounded to the grid).
std::uint32_t hash_value(const nlohmann::json& value);

/// The value of field `field` of slot (`object`, `component`) in the world,
/// as JSON (for messages naming a difference); null when there is none.
nlohmann::json slot_field_value(const runtime::World& world, const std::string& object, const std::string& component,
                                const std::string& field);

/// Every file under the content folder by path and contents (what a recording was made against).
std::uint64_t content_hash(const std::filesystem::path& content_dir);

}  // namespace app
