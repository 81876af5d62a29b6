#pragma once
// The drawn frame read back from GL: rows from the bottom up, so that a
// pixel is found at the same (x, y) as the layout's screen positions.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math.h"

namespace client {

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, bottom row first

  /// The colour at (x, y), y up, each channel in [0, 1]; black outside.
  platform::Color at(int x, int y) const;
  /// Writes a PNG (top row first, as viewers expect); false with `*error` set.
  bool save_png(const std::filesystem::path& file, std::string* error) const;
};

/// Reads the back buffer of the current GL context (call before the swap).
Screenshot read_back_buffer(int width, int height);

}  // namespace client
