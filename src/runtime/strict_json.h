#pragma once
// The one JSON reader behind every file the tool reads by hand — scenes,
// animator controllers, scenarios, the settings file — so all of them refuse
// the same things in the same words: a key given twice in one object (the
// parser alone would keep the last one silently, and a file would check or
// set less than it says), nesting past one limit (reading, copying and
// printing values recurse), and bad syntax. Every refusal names the line and
// a JSON pointer; each reader adds its own semantic checks on the document.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

/// Files nested deeper than this (objects and arrays, counted together) are
/// refused. The deepest shipped file nests 17 levels.
inline constexpr int max_json_depth = 128;

/// Why a text is not strict JSON.
struct JsonRefusal {
  enum class Kind { syntax, duplicate_key, too_deep };
  Kind kind = Kind::syntax;
  int line = 0;         // 1-based; 0 when not known
  std::string pointer;  // the duplicate key, the container too deep, or where the syntax broke
  std::string problem;  // "not valid JSON", "duplicate key 'a'", "nested deeper than 128 levels"
  /// Syntax only: the parser's own words, which quote the text it read (the
  /// settings file holds secrets and leaves them out).
  std::string parser_message;

  /// The problem with the parser's words after it, when there are any.
  std::string detailed_problem() const;
};

/// Parses `text` into `doc`; nullopt when it is strict JSON, else the first
/// refusal (and `doc` is left null). Never throws.
std::optional<JsonRefusal> parse_strict_json(std::string_view text, nlohmann::json& doc);

/// "file:line: pointer: problem", without the line when it is 0 and the
/// pointer when it is empty: how every reader words a refusal.
std::string located_message(std::string_view file, int line, std::string_view pointer, std::string_view problem);

/// The 1-based line at which the value at `pointer` starts in `text`, or 0.
/// `occurrence` picks a later one of repeated keys for the pointer's last token.
int line_of_pointer(std::string_view text, std::string_view pointer, int occurrence = 1);

/// located_message for a semantic problem of the value at `pointer` in `text`.
std::string message_at(std::string_view file, std::string_view text, std::string_view pointer,
                       std::string_view problem);

}  // namespace runtime
