// Finding the line of a JSON pointer in the original text, for error
// messages. nlohmann's DOM keeps no positions, so this walks the text with a
// small scanner that understands just enough JSON to follow a pointer.
//
// The text may be malformed past the point the parser reached (a refusal
// stops the parser half-way), so the scanner is strict: it decodes keys as
// the parser does, gives up at the first thing it does not expect instead of
// guessing, and every step consumes at least one character.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/strict_json.h"

namespace runtime {
namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text, int occurrence = 1) : text_(text), skip_matches_(occurrence - 1) {
    // The parser accepts a UTF-8 byte order mark; so must the scanner.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  // Returns the line of the value at `tokens`, 0 when not found.
  int find(const std::vector<std::string>& tokens) { return follow(tokens, 0); }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  // Whether a value can begin here: a cut text may end, or go on with a
  // bracket, where the value should be.
  bool starts_value() const {
    if (at_end()) return false;
    const char c = peek();
    return c != ']' && c != '}' && c != ',' && c != ':';
  }
  bool take(char c) {
    if (at_end() || peek() != c) return false;
    ++pos_;
    return true;
  }

  int follow(const std::vector<std::string>& tokens, std::size_t depth) {
    skip_space();
    if (depth == tokens.size()) return starts_value() ? line_ : 0;
    if (take('{')) {
      skip_space();
      if (take('}')) return 0;
      while (true) {
        skip_space();
        const std::optional<std::string> key = read_string();
        skip_space();
        if (!key || !take(':')) return 0;
        skip_space();
        if (*key == tokens[depth] && (depth + 1 < tokens.size() || skip_matches_-- <= 0)) {
          return follow(tokens, depth + 1);
        }
        if (!skip_value()) return 0;
        skip_space();
        if (!take(',')) return 0;  // '}' ends the object without the key; anything else is malformed
      }
    }
    if (take('[')) {
      const std::optional<std::size_t> wanted = index_of(tokens[depth]);
      if (!wanted) return 0;
      skip_space();
      if (take(']')) return 0;
      for (std::size_t index = 0;; ++index) {
        skip_space();
        if (index == *wanted) return follow(tokens, depth + 1);
        if (!skip_value()) return 0;
        skip_space();
        if (!take(',')) return 0;
      }
    }
    return 0;
  }

  // An array index as a pointer writes it: decimal digits without a leading zero.
  static std::optional<std::size_t> index_of(const std::string& token) {
    if (token.empty() || token.size() > 18 || (token.size() > 1 && token[0] == '0')) return std::nullopt;
    std::size_t value = 0;
    for (char c : token) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
  }

  void skip_space() {
    while (!at_end()) {
      const char c = peek();
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }

  static void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::optional<std::uint32_t> read_hex4() {
    if (text_.size() - pos_ < 4) return std::nullopt;
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      code <<= 4;
      if (c >= '0' && c <= '9') {
        code |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        code |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        code |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return code;
  }

  // A string, decoded as the parser decodes it; nullopt when malformed.
  std::optional<std::string> read_string() {
    if (!take('"')) return std::nullopt;
    std::string out;
    while (!at_end()) {
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (c == '\n') return std::nullopt;  // raw control characters are not JSON
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_end()) return std::nullopt;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::optional<std::uint32_t> code = read_hex4();
          if (!code) return std::nullopt;
          if (*code >= 0xD800 && *code <= 0xDBFF) {  // a surrogate pair
            if (!take('\\') || !take('u')) return std::nullopt;
            const std::optional<std::uint32_t> low = read_hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
            code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
          } else if (*code >= 0xDC00 && *code <= 0xDFFF) {
            return std::nullopt;
          }
          append_utf8(out, *code);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // Skips one value; false when there is none or it is malformed. Containers
  // are skipped by counting brackets, without recursion.
  bool skip_value() {
    skip_space();
    if (at_end()) return false;
    const char c = peek();
    if (c == '"') return read_string().has_value();
    if (c == '{' || c == '[') {
      std::size_t depth = 0;
      while (!at_end()) {
        const char d = peek();
        if (d == '"') {
          if (!read_string()) return false;
          continue;
        }
        if (d == '\n') ++line_;
        ++pos_;
        if (d == '{' || d == '[') {
          ++depth;
        } else if (d == '}' || d == ']') {
          if (--depth == 0) return true;
        }
      }
      return false;
    }
    const std::size_t start = pos_;
    while (!at_end()) {
      const char d = peek();
      const bool scalar =
          (d >= '0' && d <= '9') || (d >= 'a' && d <= 'z') || d == '-' || d == '+' || d == '.' || d == 'E';
      if (!scalar) break;
      ++pos_;
    }
    return pos_ > start;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int skip_matches_ = 0;  // matches of the last token to pass over (repeated keys)
};

std::vector<std::string> split_pointer(std::string_view pointer) {
  std::vector<std::string> tokens;
  if (pointer.empty() || pointer.front() != '/') return tokens;
  std::string current;
  for (std::size_t i = 1; i <= pointer.size(); ++i) {
    if (i == pointer.size() || pointer[i] == '/') {
      tokens.push_back(current);
      current.clear();
    } else if (pointer[i] == '~' && i + 1 < pointer.size()) {
      current += pointer[i + 1] == '1' ? '/' : '~';
      ++i;
    } else {
      current += pointer[i];
    }
  }
  return tokens;
}

}  // namespace

int line_of_pointer(std::string_view text, std::string_view pointer, int occurrence) {
  const auto tokens = split_pointer(pointer);
  if (tokens.empty()) return 0;
  // A pointer to a missing member: report the line of its deepest ancestor,
  // the document itself for a missing top-level key.
  for (std::size_t n = tokens.size() + 1; n-- > 0;) {
    Scanner scanner(text, n == tokens.size() ? occurrence : 1);
    const std::vector<std::string> prefix(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(n));
    if (int line = scanner.find(prefix); line > 0) return line;
  }
  return 0;
}

}  // namespace runtime
