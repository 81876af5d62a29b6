/*
 * Copies GL's back buffer into memory, looks up single pixels in it and writes it out as a PNG.
 * Pixels stay in GL's bottom-up order from the read through to the lookup, and only the PNG path
 * turns them over.
 */
#include "client/render/screenshot.h"

#include <stb_image_write.h>

#include <algorithm>

#include "client/render/gl.h"

namespace client {

platform::Color Screenshot::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 1};
  // Four bytes per pixel, rows without gaps: at width 4, pixel (1, 2) starts at byte (2 * 4 + 1) *
  // 4 = 36.
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

bool Screenshot::save_png(const std::filesystem::path& file, std::string* error) const {
  const auto stride = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> top_down(rgba.size());
  // Output row y comes from stored row height - 1 - y: at height 3, row 0 is read from row 2.
  for (int y = 0; y < height; ++y)
    std::copy_n(rgba.data() + stride * static_cast<std::size_t>(height - 1 - y), stride,
                top_down.data() + stride * static_cast<std::size_t>(y));
  if (width <= 0 || height <= 0 ||
      !stbi_write_png(file.c_str(), width, height, 4, top_down.data(), static_cast<int>(stride))) {
    *error = file.string() + ": cannot write the PNG";
    return false;
  }
  return true;
}

Screenshot read_back_buffer(int width, int height) {
  Screenshot shot;
  shot.width = width;
  shot.height = height;
  shot.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // Rows must arrive without padding, since at() and save_png() both step by exactly width * 4
  // bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shot.rgba.data());
  // The window has no alpha to speak of: every pixel is seen opaque.
  for (std::size_t i = 3; i < shot.rgba.size(); i += 4) shot.rgba[i] = 255;
  return shot;
}

}  // namespace client
