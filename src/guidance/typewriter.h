#pragma once
// The typewriter shared by the typed guidance lines (information lines, help
// lines, secret notes): a sentence goes into a text widget one character per
// step, where a character is one UTF-16 code unit, as players' phones count
// them. Each step appends to what the widget holds at that moment, so text
// written meanwhile by others (a clear, a second typing) stays in front of
// the characters still to come; the last step sets the whole sentence.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/widgets.h"

namespace game {

/// Scaled seconds between two typed characters.
inline constexpr double letter_delay = 0.01;

/// Walks a UTF-8 sentence one UTF-16 code unit at a time, without copying it.
/// A character outside the basic plane is two code units: its whole UTF-8
/// form comes with the first, an empty piece with the second, so that the
/// text never holds half a character but the typing keeps one step per unit.
/// Bytes that are not valid UTF-8 count one unit each and pass through as they are.
class TypewriterCursor {
 public:
  explicit TypewriterCursor(std::string_view sentence) : sentence_(sentence) {}
  /// Sets `piece` to what the next code unit adds; false once every unit has been given.
  bool next(std::string_view& piece);

 private:
  std::string_view sentence_;
  std::size_t pos_ = 0;
  bool pending_low_half_ = false;
};

/// A sentence to type, held in the typing routine's own frame when it is of a
/// usual length (routine frames come from pooled lists), so that starting a
/// typing copies no string onto the heap; a longer one is held in a string.
class Sentence {
 public:
  // Not explicit: a typing is started with whatever holds its text.
  Sentence(std::string_view text);
  Sentence(const std::string& text) : Sentence(std::string_view(text)) {}
  Sentence(const char* text) : Sentence(std::string_view(text)) {}
  std::string_view view() const { return long_.empty() ? std::string_view(inline_.data(), size_) : long_; }

 private:
  static constexpr std::size_t inline_room = 192;
  std::array<char, inline_room> inline_{};
  std::size_t size_ = 0;
  std::string long_;
};

/// Clears `target`, types `sentence` into it one code unit per `letter_delay`
/// (the first at once, in the call that starts the routine), sets the whole
/// sentence after the last, waits one frame and ends.
platform::Routine type_line(platform::Ref<platform::Text> target, Sentence sentence);

}  // namespace game
