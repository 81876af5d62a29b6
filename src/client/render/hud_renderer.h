#pragma once
// Draws a HudLayout over the frame in one batch: filled rectangles, discs
// (the stick, slider handles) and texts in the baked font, each text word-
// wrapped in its rectangle and shrunk until it fits, centred. Needs a current
// GL context; allocates nothing per frame once its vertex list has grown.

#include <memory>
#include <string_view>
#include <vector>

#include "client/hud/font.h"
#include "client/hud/hud_layout.h"
#include "client/render/gl.h"
#include "client/render/shader.h"

namespace client {

class HudRenderer {
 public:
  explicit HudRenderer(Font font);
  ~HudRenderer();
  HudRenderer(const HudRenderer&) = delete;
  HudRenderer& operator=(const HudRenderer&) = delete;

  void draw(const HudLayout& layout, int width, int height);
  const Font& font() const { return font_; }

 private:
  struct HudVertex {
    float x, y, u, v, r, g, b, a, kind;
  };
  void quad(const platform::ScreenRect& r, float u0, float v0, float u1, float v1, const platform::Color& c,
            float kind);
  void text(const HudItem& item);
  void line(std::string_view text, float x, float baseline, float pixels, const platform::Color& color);

  Font font_;
  std::unique_ptr<ShaderProgram> program_;
  GLuint vao_ = 0, vbo_ = 0, atlas_ = 0;
  GLint u_screen_ = -1, u_atlas_ = -1;
  std::vector<HudVertex> vertices_;
  std::size_t capacity_ = 0;  // vertices the GL buffer holds
};

/// Calls `emit(line)` for each line of `text` wrapped at `width` pixels with
/// letters `pixels` high (lines break at spaces and at '\n'); returns the count.
template <class Emit>
int wrap_text(const Font& font, std::string_view text, float pixels, float width, Emit emit) {
  int lines = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start, best = std::string_view::npos;
    while (true) {
      const std::size_t space = text.find_first_of(" \n", end);
      const std::size_t word_end = space == std::string_view::npos ? text.size() : space;
      if (best != std::string_view::npos && font.measure(text.substr(start, word_end - start), pixels) > width) break;
      best = word_end;
      if (word_end == text.size() || text[word_end] == '\n') break;
      end = word_end + 1;
    }
    emit(text.substr(start, best - start));
    ++lines;
    start = best + 1;
  }
  return lines;
}

}  // namespace client
