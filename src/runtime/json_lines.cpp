// Finding the line of a JSON pointer in the original text, for error
// messages. nlohmann's DOM keeps no positions, so this walks the text with a
// small scanner that understands just enough JSON to follow a pointer.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/scene_loader.h"

namespace runtime {
namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text, int occurrence = 1) : text_(text), skip_matches_(occurrence - 1) {
    // The parser accepts a UTF-8 byte order mark; so must the scanner.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  // Returns the line of the value at `tokens`, 0 when not found.
  int find(const std::vector<std::string>& tokens) {
    skip_space();
    return follow(tokens, 0);
  }

 private:
  int follow(const std::vector<std::string>& tokens, std::size_t depth) {
    skip_space();
    if (depth == tokens.size()) return line_;
    if (pos_ >= text_.size()) return 0;
    const char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      while (true) {
        skip_space();
        if (pos_ >= text_.size() || text_[pos_] == '}') return 0;
        const std::string key = read_string();
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == ':') ++pos_;
        skip_space();
        if (key == tokens[depth] && (depth + 1 < tokens.size() || skip_matches_-- <= 0)) {
          return follow(tokens, depth + 1);
        }
        skip_value();
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
      }
    }
    if (c == '[') {
      ++pos_;
      std::size_t wanted = 0;
      try {
        wanted = std::stoul(tokens[depth]);
      } catch (...) {
        return 0;
      }
      for (std::size_t index = 0;; ++index) {
        skip_space();
        if (pos_ >= text_.size() || text_[pos_] == ']') return 0;
        if (index == wanted) return follow(tokens, depth + 1);
        skip_value();
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
      }
    }
    return 0;
  }

  void skip_space() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }

  std::string read_string() {
    std::string out;
    if (pos_ >= text_.size() || text_[pos_] != '"') return out;
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) {
        ++pos_;
        out += text_[pos_] == 'n' ? '\n' : text_[pos_];
      } else {
        out += text_[pos_];
      }
      ++pos_;
    }
    ++pos_;
    return out;
  }

  void skip_value() {
    skip_space();
    if (pos_ >= text_.size()) return;
    const char c = text_[pos_];
    if (c == '"') {
      read_string();
    } else if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++pos_;
      while (true) {
        skip_space();
        if (pos_ >= text_.size()) return;
        if (text_[pos_] == close) {
          ++pos_;
          return;
        }
        if (text_[pos_] == ',' || text_[pos_] == ':') {
          ++pos_;
          continue;
        }
        skip_value();
      }
    } else {
      while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '}' && text_[pos_] != ']' &&
             text_[pos_] != '\n' && text_[pos_] != ' ') {
        ++pos_;
      }
    }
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
