#pragma once
// Values the tool echoes in its messages (file names, class names, option
// values) come from whoever typed the command line or wrote the file: shown
// as they are, an escape sequence would recolour or rewrite the terminal and
// a newline would split a one-line message in two.

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

/// `text` with every control character written as an escape: "\n", "\r" and
/// "\t" for those, "\xNN" for the other C0 bytes, DEL, the bytes of a C1
/// control character (U+0080 to U+009F) and bytes that are not UTF-8. The
/// rest, other UTF-8 text included, is kept. Printable text is unchanged,
/// so a message whose values were escaped may be escaped again.
std::string printable(std::string_view text);

/// printable(`text`) in single quotes, the way messages name a value.
std::string in_quotes(std::string_view text);

/// The length of the well-formed UTF-8 sequence at `i`, or 0 when it is not
/// one (a stray continuation byte, a cut sequence, an overlong form, a
/// surrogate or a code point past U+10FFFF).
std::size_t utf8_length(std::string_view text, std::size_t i);

}  // namespace app
