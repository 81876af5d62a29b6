/*
 * Turns a HUD layout into one list of coloured triangles and draws it with a single shader and a
 * single draw call. Each item becomes one or more quads whose kind number tells the fragment
 * shader how to compute coverage. Text is first fitted to its rectangle, then wrapped into lines,
 * and each line adds one quad per visible glyph. Depth testing is off, so items cover each other
 * in layout order.
 */
#include "client/render/hud_renderer.h"

#include <algorithm>
#include <utility>

namespace client {

namespace {

// Positions arrive in pixels with the origin at the bottom left and are mapped to clip space: on a
// screen 1920 wide, x 0 becomes -1, 960 becomes 0 and 1920 becomes 1.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_kind;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out float v_kind;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_kind = a_kind;
  gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Kinds: 0 a filled rectangle, 1 a disc (uv spans -1..1), 2 a glyph from the atlas.
constexpr const char* kFragment = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in float v_kind;
uniform sampler2D u_atlas;
layout(location = 0) out vec4 o_color;
void main() {
  float coverage = 1.0;
  if (v_kind > 1.5) {
    coverage = texture(u_atlas, v_uv).r;
  } else if (v_kind > 0.5) {
    float r = length(v_uv);
    coverage = 1.0 - smoothstep(1.0 - fwidth(r) * 1.5, 1.0, r);
  }
  o_color = vec4(v_color.rgb, v_color.a * coverage);
}
)";

constexpr float kLineSpacing = 1.2f;  // of the letter height

}  // namespace

HudRenderer::HudRenderer(Font font) : font_(std::move(font)) {
  program_ = std::make_unique<ShaderProgram>(kVertex, kFragment);
  u_screen_ = program_->uniform("u_screen");
  u_atlas_ = program_->uniform("u_atlas");
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto attribute = [](GLuint index, GLint size, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(HudVertex), reinterpret_cast<void*>(offset));
  };
  // Indices and sizes must match the layout locations in kVertex, and the offsets follow
  // HudVertex; change all three together.
  attribute(0, 2, offsetof(HudVertex, x));
  attribute(1, 2, offsetof(HudVertex, u));
  attribute(2, 4, offsetof(HudVertex, r));
  attribute(3, 1, offsetof(HudVertex, kind));
  glBindVertexArray(0);

  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  // Atlas rows are one byte per pixel and tightly packed. The default alignment of 4 would misread
  // the rows of an atlas whose width is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.atlas_width(), font_.atlas_height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               font_.atlas().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

HudRenderer::~HudRenderer() {
  glDeleteTextures(1, &atlas_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void HudRenderer::quad(const platform::ScreenRect& r, float u0, float v0, float u1, float v1, const platform::Color& c,
                       float kind) {
  const HudVertex a{r.min.x, r.min.y, u0, v0, c.r, c.g, c.b, c.a, kind};
  const HudVertex b{r.max.x, r.min.y, u1, v0, c.r, c.g, c.b, c.a, kind};
  const HudVertex d{r.max.x, r.max.y, u1, v1, c.r, c.g, c.b, c.a, kind};
  const HudVertex e{r.min.x, r.max.y, u0, v1, c.r, c.g, c.b, c.a, kind};
  // Two triangles that share the diagonal from a to d.
  for (const HudVertex& v : {a, b, d, a, d, e}) vertices_.push_back(v);
}

void HudRenderer::line(std::string_view text, float x, float baseline, float pixels, const platform::Color& color) {
  // Glyph metrics are in pixels at the baked size, so this scales them to the wanted size.
  const float s = pixels / font_.bake_size();
  for (std::size_t at = 0; at < text.size();) {
    const Font::Glyph& g = font_.glyph(next_code_point(text, &at));
    // A glyph without width, such as a space, adds no quad but still advances x below.
    if (g.x1 > g.x0) {
      // Glyph offsets count y downward from the baseline; the screen counts up.
      const platform::ScreenRect r{{x + g.x0 * s, baseline - g.y1 * s}, {x + g.x1 * s, baseline - g.y0 * s}};
      // The v coordinates are swapped because the rectangle was flipped to count upward.
      quad(r, g.u0, g.v1, g.u1, g.v0, color, 2.0f);
    }
    x += g.advance * s;
  }
}

void HudRenderer::text(const HudItem& item) {
  const std::string_view text = item.text;
  const platform::Vec2 size = item.rect.size();
  const float width = size.x * 0.96f;
  // One line including its spacing must fit the height: a rectangle 48 high caps the letters at 40
  // pixels, even if the item asks for 50.
  float pixels = std::min(item.text_pixels, size.y / kLineSpacing);
  int lines = 1;
  // Smaller letters until the wrapped lines fit the rectangle's height.
  for (int attempt = 0; attempt < 12 && pixels > 6.0f; ++attempt) {
    lines = wrap_text(font_, text, pixels, width, [](std::string_view) {});
    if (static_cast<float>(lines) * pixels * kLineSpacing <= size.y) break;
    // With 48 pixels of height, text that stays on two lines at 40 needs 96, so it shrinks to 35.2
    // and onward until about 18.6, where two lines need some 44.6.
    pixels *= 0.88f;
  }
  if (pixels <= 0) return;
  const float height = static_cast<float>(lines) * pixels * kLineSpacing;
  const float ascent = font_.ascent() * pixels / font_.bake_size();
  // Starts at the top of the centred block, then goes down by half the line's extra spacing and
  // most of the ascent. One line of 20 pixels centred on y 100 with an ascent of 16 gets its
  // baseline at 112 - 2 - 14.4 = 95.6.
  float baseline = item.rect.center().y + height * 0.5f - (pixels * kLineSpacing - pixels) * 0.5f - ascent * 0.9f;
  // The wrapping must use the same pixels and width as the fitting above, or the line count behind
  // height would not match.
  wrap_text(font_, text, pixels, width, [&](std::string_view l) {
    const float w = font_.measure(l, pixels);
    line(l, item.rect.center().x - w * 0.5f, baseline, pixels, item.color);
    baseline -= pixels * kLineSpacing;
  });
}

void HudRenderer::draw(const HudLayout& layout, int width, int height) {
  // Clearing keeps the vector's memory, so later frames reuse it.
  vertices_.clear();
  for (const HudItem& item : layout.items()) {
    switch (item.kind) {
      case HudItem::Kind::rect:
        quad(item.rect, 0, 0, 0, 0, item.color, 0.0f);
        break;
      case HudItem::Kind::disc:
        quad(item.rect, -1, -1, 1, 1, item.color, 1.0f);
        break;
      case HudItem::Kind::text:
        text(item);
        break;
    }
  }
  if (vertices_.empty()) return;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_->id());
  glUniform2f(u_screen_, static_cast<float>(width), static_cast<float>(height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glUniform1i(u_atlas_, 0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(HudVertex));
  if (vertices_.size() > capacity_) {
    // Takes the vector's capacity instead of its size, so the GL buffer is reallocated only after
    // the vector itself has outgrown it, not each time a few vertices are added.
    capacity_ = vertices_.capacity();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(HudVertex)), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace client
