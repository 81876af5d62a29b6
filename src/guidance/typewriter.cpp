#include "guidance/typewriter.h"

namespace game {

namespace {

/// Length of the UTF-8 sequence starting at `s[pos]` and whether it encodes a
/// code point outside the basic plane; 1 for a byte that starts no valid sequence.
std::size_t sequence_length(std::string_view s, std::size_t pos, bool& astral) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  astral = false;
  std::size_t length = 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 1;
  }
  if (pos + length > s.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(s[pos + i]) & 0xC0) != 0x80) return 1;
  }
  astral = length == 4;
  return length;
}

}  // namespace

bool TypewriterCursor::next(std::string_view& piece) {
  if (pending_low_half_) {
    pending_low_half_ = false;
    piece = {};
    return true;
  }
  if (pos_ >= sentence_.size()) return false;
  bool astral = false;
  const std::size_t length = sequence_length(sentence_, pos_, astral);
  piece = sentence_.substr(pos_, length);
  pos_ += length;
  pending_low_half_ = astral;
  return true;
}

Sentence::Sentence(std::string_view text) {
  if (text.size() > inline_room) {
    long_ = text;
    return;
  }
  text.copy(inline_.data(), text.size());
  size_ = text.size();
}

platform::Routine type_line(platform::Ref<platform::Text> target, Sentence sentence) {
  const std::string_view line = sentence.view();
  target->text.clear();
  // Room for the whole line up front: the steps append without reallocating.
  target->text.reserve(line.size());
  TypewriterCursor units(line);
  for (std::string_view piece; units.next(piece);) {
    // Appended to what the widget holds now, not rebuilt from the sentence:
    // whatever else wrote the widget meanwhile stays in front.
    target->text += piece;
    co_await platform::wait_seconds(letter_delay);
  }
  target->text.assign(line);
  co_await platform::next_frame();
}

}  // namespace game
