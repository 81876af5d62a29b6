/*
 * Bakes a TrueType file into one coverage atlas and a flat vector of glyph quads, and answers
 * lookups and widths from that vector alone. load() packs the entries of kRanges in order and
 * appends their glyphs in the same order; index_of() turns a code point into that position, so
 * both must walk the same table. measure() sends UTF-8 through next_code_point() and glyph(), then
 * scales the sum down or up from the bake size.
 */
#include "client/hud/font.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>

namespace client {

namespace {

struct Range {
  char32_t first;
  int count;
};
// Printable ASCII, Latin-1, and dashes, quotes, the ellipsis.
constexpr Range kRanges[] = {{0x20, 95}, {0xA0, 96}, {0x2010, 23}};
constexpr float kBakeSize = 48.0f;
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasHeight = 1024;

// Adds up the counts of the ranges before the matching one: U+00E9 gives 95 + (0xE9 - 0xA0) = 168,
// and U+2026, the last one baked, 95 + 96 + 22 = 213. -1 means not baked.
int index_of(char32_t code) {
  int base = 0;
  for (const Range& r : kRanges) {
    if (code >= r.first && code < r.first + static_cast<char32_t>(r.count))
      return base + static_cast<int>(code - r.first);
    base += r.count;
  }
  return -1;
}

}  // namespace

std::optional<Font> Font::load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = file.string() + ": cannot be read (install fonts-dejavu-core)";
    return std::nullopt;
  }
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    *error = file.string() + ": not a TrueType font";
    return std::nullopt;
  }
  Font font;
  font.width_ = kAtlasWidth;
  font.height_ = kAtlasHeight;
  font.bake_size_ = kBakeSize;
  font.atlas_.assign(static_cast<std::size_t>(kAtlasWidth) * kAtlasHeight, 0);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
  font.ascent_ = static_cast<float>(ascent) * scale;
  font.descent_ = -static_cast<float>(descent) * scale;

  stbtt_pack_context pack;
  if (!stbtt_PackBegin(&pack, font.atlas_.data(), kAtlasWidth, kAtlasHeight, 0, 1, nullptr)) {
    *error = file.string() + ": cannot start packing its glyphs";
    return std::nullopt;
  }
  stbtt_PackSetOversampling(&pack, 2, 2);
  for (const Range& r : kRanges) {
    std::vector<stbtt_packedchar> packed(static_cast<std::size_t>(r.count));
    if (!stbtt_PackFontRange(&pack, data.data(), 0, kBakeSize, static_cast<int>(r.first), r.count, packed.data())) {
      stbtt_PackEnd(&pack);
      *error = file.string() + ": its glyphs do not fit the atlas";
      return std::nullopt;
    }
    for (int i = 0; i < r.count; ++i) {
      // The pen goes back to 0,0 for each glyph, since stbtt_GetPackedQuad moves x on by the
      // advance; otherwise a quad would carry the widths of those before it.
      float x = 0, y = 0;
      stbtt_aligned_quad q;
      stbtt_GetPackedQuad(packed.data(), kAtlasWidth, kAtlasHeight, i, &x, &y, &q, 0);
      font.glyphs_.push_back(
          {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, packed[static_cast<std::size_t>(i)].xadvance});
    }
  }
  stbtt_PackEnd(&pack);
  return font;
}

const Font::Glyph& Font::glyph(char32_t code) const {
  const int i = index_of(code);
  return glyphs_[static_cast<std::size_t>(i >= 0 ? i : index_of(U'?'))];
}

float Font::measure(std::string_view text, float pixels) const {
  float width = 0;
  // Needs no increment: next_code_point() moves at least one byte on, even in a broken sequence,
  // so the loop ends.
  for (std::size_t at = 0; at < text.size();) width += glyph(next_code_point(text, &at)).advance;
  return width * pixels / bake_size_;
}

// `*at` must be below text.size(). The lead byte tells how many continuation bytes follow, and
// each adds six bits: C3 A9 keeps 3 from the lead, then (3 << 6) | 0x29 = 0xE9.
char32_t next_code_point(std::string_view text, std::size_t* at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(*at);
  int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  // A longer sequence needs its last byte inside the text, so a C3 at the very end is broken; a
  // single byte gets one more of room and passes.
  if (extra < 0 || *at + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
    ++*at;
    return 0xFFFD;
  }
  char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const unsigned char c = byte(*at + static_cast<std::size_t>(k));
    if ((c & 0xC0) != 0x80) {
      ++*at;
      return 0xFFFD;
    }
    code = (code << 6) | (c & 0x3F);
  }
  *at += static_cast<std::size_t>(extra) + 1;
  return code;
}

}  // namespace client
