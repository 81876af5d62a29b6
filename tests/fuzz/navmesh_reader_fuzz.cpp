// libFuzzer harness: the navigation mesh reader, then Detour on what it accepts (see entry_points.h).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/entry_points.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)fuzz::navmesh_reader(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
