#include "platform/physics.h"

#include <array>
#include <string>

#include "platform/services.h"

namespace platform {
namespace {

// Layer names by index. The fixed entries keep the indexes content authors
// know; other names take the free slots in the order they are first met.
struct LayerTable {
  std::array<std::string, 32> names{};
  LayerTable() {
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = std::string(ignore_raycast_layer);
    names[4] = "Water";
    names[5] = "UI";
  }
  int index(std::string_view name) {
    int free_slot = -1;
    for (int i = 0; i < 32; ++i) {
      if (names[static_cast<std::size_t>(i)] == name) return i;
      if (free_slot < 0 && i >= 8 && names[static_cast<std::size_t>(i)].empty()) free_slot = i;
    }
    if (free_slot < 0) {
      log("layer '" + std::string(name) + "' found no free layer index; it shares index 31");
      return 31;
    }
    names[static_cast<std::size_t>(free_slot)] = std::string(name);
    return free_slot;
  }
};

LayerTable& table() {
  static LayerTable t;
  return t;
}

}  // namespace

int layer_index(std::string_view name) { return table().index(name); }

LayerMask LayerMask::default_raycast() {
  static const std::uint32_t ignore_bit = 1u << layer_index(ignore_raycast_layer);
  return {~ignore_bit};
}

LayerMask LayerMask::of(std::initializer_list<std::string_view> names) {
  LayerMask m = nothing();
  for (std::string_view n : names) m = m.with(n);
  return m;
}

}  // namespace platform
