#include "runtime/strict_json.h"

#include <set>
#include <utility>
#include <vector>

#include "platform/field_codec.h"

namespace runtime {

namespace {

using nlohmann::json;
using Dom = nlohmann::detail::json_sax_dom_parser<json>;

// The library's document builder, watched: it refuses a repeated key and
// nesting past the limit as they are met, before the document grows any
// deeper, and keeps the place for the message. One pass, so a wide file
// costs no more than the plain parse.
class StrictBuilder : public Dom {
 public:
  explicit StrictBuilder(json& doc) : Dom(doc, false) {}

  bool null() { return scalar() && Dom::null(); }
  bool boolean(bool value) { return scalar() && Dom::boolean(value); }
  bool number_integer(json::number_integer_t value) { return scalar() && Dom::number_integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return scalar() && Dom::number_unsigned(value); }
  bool number_float(json::number_float_t value, const json::string_t& text) {
    return scalar() && Dom::number_float(value, text);
  }
  bool string(json::string_t& value) { return scalar() && Dom::string(value); }
  bool binary(json::binary_t& value) { return scalar() && Dom::binary(value); }
  bool start_object(std::size_t size) { return open(true) && Dom::start_object(size); }
  bool start_array(std::size_t size) { return open(false) && Dom::start_array(size); }
  bool end_object() {
    close();
    return Dom::end_object();
  }
  bool end_array() {
    close();
    return Dom::end_array();
  }
  bool key(json::string_t& name) {
    Frame& frame = frames_.back();
    frame.key = name;
    frame.has_member = true;
    frame.complete = false;
    if (!frame.keys.insert(name).second) {
      return refuse(JsonRefusal::Kind::duplicate_key, "duplicate key '" + name + "'");
    }
    return Dom::key(name);
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    refuse(JsonRefusal::Kind::syntax, "not valid JSON");
    refusal_->parser_message = error.what();
    error_byte_ = position;
    return Dom::parse_error(position, token, error);
  }

  std::optional<JsonRefusal>& refusal() { return refusal_; }
  std::size_t error_byte() const { return error_byte_; }

 private:
  struct Frame {
    bool object = false;
    bool has_member = false;  // a key read, or an element begun
    bool complete = false;    // and its value read to the end
    std::size_t index = 0;    // arrays: the element begun last
    std::string key;          // objects: the key read last
    std::set<std::string> keys;
  };

  bool begin_element() {
    if (frames_.empty() || frames_.back().object) return true;
    Frame& frame = frames_.back();
    if (frame.has_member) ++frame.index;
    frame.has_member = true;
    frame.complete = false;
    return true;
  }
  bool scalar() {
    begin_element();
    if (!frames_.empty()) frames_.back().complete = true;
    return true;
  }
  void close() {
    frames_.pop_back();
    if (!frames_.empty()) frames_.back().complete = true;
  }
  bool open(bool object) {
    begin_element();
    if (frames_.size() >= static_cast<std::size_t>(max_json_depth)) {
      return refuse(JsonRefusal::Kind::too_deep, "nested deeper than " + std::to_string(max_json_depth) + " levels");
    }
    frames_.push_back(Frame{object, false, false, 0, {}, {}});
    return true;
  }
  bool refuse(JsonRefusal::Kind kind, std::string problem) {
    refusal_ = JsonRefusal{kind, 0, pointer(), std::move(problem), {}};
    return false;
  }

  // Where the parser is: each open container's member in progress. The
  // innermost container adds nothing when the parser stopped between its
  // members (just inside it, or after a whole member).
  std::string pointer() const {
    std::string out;
    for (const Frame& f : frames_) {
      if (!f.has_member || (&f == &frames_.back() && f.complete)) break;
      out += '/';
      out += f.object ? platform::escape_pointer_token(f.key) : std::to_string(f.index);
    }
    return out;
  }

  std::vector<Frame> frames_;
  std::optional<JsonRefusal> refusal_;
  std::size_t error_byte_ = 0;
};

// The line of the last character the parser read before `byte` stopped it.
int line_of_byte(std::string_view text, std::size_t byte) {
  int line = 1;
  const std::size_t end = std::min(byte, text.size());
  for (std::size_t i = 0; i + 1 < end; ++i) line += text[i] == '\n' ? 1 : 0;
  return line;
}

}  // namespace

std::string JsonRefusal::detailed_problem() const {
  return parser_message.empty() ? problem : problem + ": " + parser_message;
}

std::optional<JsonRefusal> parse_strict_json(std::string_view text, json& doc) {
  doc = json();
  StrictBuilder builder(doc);
  try {
    if (json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
  } catch (const json::exception& e) {
    // Not expected of a text parse with exceptions off; refused all the same.
    builder.refusal() = JsonRefusal{JsonRefusal::Kind::syntax, 0, {}, "not valid JSON", e.what()};
  }
  doc = json();
  JsonRefusal refusal = builder.refusal().value_or(JsonRefusal{});
  switch (refusal.kind) {
    case JsonRefusal::Kind::syntax:
      if (builder.error_byte() > 0) refusal.line = line_of_byte(text, builder.error_byte());
      break;
    case JsonRefusal::Kind::duplicate_key:
      refusal.line = line_of_pointer(text, refusal.pointer, 2);
      break;
    case JsonRefusal::Kind::too_deep:
      refusal.line = line_of_pointer(text, refusal.pointer);
      break;
  }
  if (refusal.problem.empty()) refusal.problem = "not valid JSON";
  return refusal;
}

std::string located_message(std::string_view file, int line, std::string_view pointer, std::string_view problem) {
  std::string out(file);
  if (line > 0) out += ":" + std::to_string(line);
  out += ": ";
  if (!pointer.empty()) out.append(pointer).append(": ");
  out += problem;
  return out;
}

std::string message_at(std::string_view file, std::string_view text, std::string_view pointer,
                       std::string_view problem) {
  return located_message(file, pointer.empty() ? 0 : line_of_pointer(text, pointer), pointer, problem);
}

}  // namespace runtime
