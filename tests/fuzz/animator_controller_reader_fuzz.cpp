// libFuzzer harness: the animator controller reader (see entry_points.h).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/entry_points.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)fuzz::animator_controller_reader(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
