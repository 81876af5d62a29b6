#pragma once
// The typewriter shared by the typed guidance lines (information lines, help
// lines, secret notes): a sentence goes into a text widget one character per
// step, where a character is one UTF-16 code unit, as players' phones count
// them. Each step appends to what the widget holds at that moment, so text
// written meanwhile by others (a clear, a second typing) stays in front of
// the characters still to come; the last step sets the whole sentence.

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

/// Clears `target`, types `sentence` into it one code unit per `letter_delay`
/// (the first at once, in the call that starts the routine), sets the whole
/// sentence after the last, waits one frame and ends.
platform::Routine type_line(platform::Ref<platform::Text> target, std::string sentence);

}  // namespace game
