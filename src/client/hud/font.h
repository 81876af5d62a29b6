#pragma once
// A TrueType font baked once into an alpha atlas (stb_truetype): the
// printable ASCII and Latin-1 characters and the typographic punctuation the
// game's texts use. Text is laid out from the baked glyphs at any pixel size.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace client {

/// Debian's fonts-dejavu-core.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Font {
 public:
  struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad from the pen at bake size, y down from the baseline
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates
    float advance = 0;                     // pen advance at bake size
  };

  /// Reads and bakes the font file; nullopt with `*error` naming the file and the problem.
  static std::optional<Font> load(const std::filesystem::path& file, std::string* error);

  int atlas_width() const { return width_; }
  int atlas_height() const { return height_; }
  const std::vector<std::uint8_t>& atlas() const { return atlas_; }  // one byte of coverage per texel
  float bake_size() const { return bake_size_; }
  float ascent() const { return ascent_; }    // at bake size, above the baseline
  float descent() const { return descent_; }  // at bake size, below it (positive)

  /// The glyph of `code`, or of '?' for a character that was not baked.
  const Glyph& glyph(char32_t code) const;
  /// Width of `text` (UTF-8) at `pixels` high.
  float measure(std::string_view text, float pixels) const;

 private:
  int width_ = 0;
  int height_ = 0;
  float bake_size_ = 0;
  float ascent_ = 0;
  float descent_ = 0;
  std::vector<std::uint8_t> atlas_;
  std::vector<Glyph> glyphs_;  // by index of its code in the baked ranges
};

/// The next code point of UTF-8 `text` at `*at`, advancing it; a broken
/// sequence reads as U+FFFD one byte on.
char32_t next_code_point(std::string_view text, std::size_t* at);

}  // namespace client
