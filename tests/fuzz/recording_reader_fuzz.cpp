// libFuzzer harness: the recording reader (see entry_points.h).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/entry_points.h"

// recording_reader does not call prepare() itself, so the classes are registered here, once,
// before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)fuzz::recording_reader(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
