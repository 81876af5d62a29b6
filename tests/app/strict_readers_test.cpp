// The four JSON readers (scenes, animator controllers, scenarios, the
// settings file) share one strict core: the same broken text is refused by
// each in the same words, with the file, the line and a JSON pointer.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/scenario_parser.h"
#include "platform/builtin_components.h"
#include "platform/field_codec.h"
#include "runtime/animator_controller_files.h"
#include "runtime/scene_loader.h"
#include "runtime/settings_file.h"
#include "runtime/strict_json.h"

namespace {

struct Reader {
  const char* name;
  // The refusal of `text` as the reader words it; "" when it reads it.
  std::string (*read)(const std::string& text);
  const char* bad_type;          // a document with a value of the wrong type on line 2
  const char* bad_type_message;  // the reader's own words for it
};

std::string scene(const std::string& text) { return runtime::parse_scene(text, "F.json").error_text(); }

std::string controller(const std::string& text) {
  try {
    runtime::parse_animator_controller_file(text, "F.json", "F");
  } catch (const platform::FieldError& e) {
    return e.what();
  }
  return "";
}

std::string scenario(const std::string& text) {
  std::ostringstream err;
  app::scenario_detail::read_scenario(text, "F.json", err);
  std::string out = err.str();
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string settings(const std::string& text) {
  runtime::SettingsFile file;
  std::string error;
  return file.parse(text, "F.json", &error) ? "" : error;
}

const Reader readers[] = {
    {"scene", scene, "{\"format\": 1,\n \"objects\": \"none\"}",
     "F.json:2: /objects: a scene needs an array of objects"},
    {"animator controller", controller, "{\"format\": 1,\n \"layers\": \"none\"}",
     "F.json:2: /layers: an animator controller needs an array of at least one layer"},
    {"scenario", scenario, "{\"scene\": \"Room\",\n \"steps\": \"none\"}",
     "F.json:2: /steps: expected an array of steps, found the string \"none\""},
    {"settings", settings, "{\"a\": \"x\",\n \"b\": 5}", "F.json:2: /b: a setting must be a string"},
};

std::string zeros(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "/0";
  return out;
}

TEST(StrictReaders, EveryReaderRefusesTheSameBrokenTextsInTheSameWords) {
  platform::register_builtin_components();
  const int limit = runtime::max_json_depth;
  const std::string deep = std::string(static_cast<std::size_t>(limit), '[') + std::string(limit, ']');
  const struct {
    const char* name;
    std::string text;
    std::string message;  // each refusal starts with this
  } cases[] = {
      // A repeated key would be read as its last value: the file would say less than it seems to.
      {"duplicate key", "{\n \"a\": 1,\n \"a\": {\"b\": 2}\n}", "F.json:3: /a: duplicate key 'a'"},
      {"duplicate key written with an escape", "{\"a\": 1,\n \"\\u0061\": 2}", "F.json:2: /a: duplicate key 'a'"},
      {"too deep", "{\n \"a\":\n " + deep + "}",
       "F.json:3: /a" + zeros(limit - 1) + ": nested deeper than " + std::to_string(limit) + " levels"},
      {"bad syntax", "{\"a\": [1,\n 2,]}", "F.json:2: /a: not valid JSON"},
      {"cut short", "{\"a\": \"x\",\n \"b\": ", "F.json:2: /b: not valid JSON"},
  };
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.name);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string message = reader.read(c.text);
      EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    EXPECT_EQ(reader.read(reader.bad_type), reader.bad_type_message);
  }
}

TEST(StrictReaders, NestingUpToTheLimitIsRead) {
  nlohmann::json doc;
  const int limit = runtime::max_json_depth;
  const std::string text = std::string(static_cast<std::size_t>(limit), '[') + std::string(limit, ']');
  EXPECT_FALSE(runtime::parse_strict_json(text, doc).has_value());
  const std::string deeper = "[" + text + "]";
  const auto refusal = runtime::parse_strict_json(deeper, doc);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->kind, runtime::JsonRefusal::Kind::too_deep);
  EXPECT_TRUE(doc.is_null());
}

// The same key in two different objects is no repeat.
TEST(StrictReaders, KeysRepeatOnlyWithinOneObject) {
  nlohmann::json doc;
  EXPECT_FALSE(runtime::parse_strict_json(R"({"a": {"k": 1}, "b": [{"k": 2}, {"k": 3}], "k": 4})", doc));
  EXPECT_EQ(doc["b"][1]["k"], 3);
}

// The parser's words quote the text it read; the settings file holds
// secrets, so its refusals leave them out.
TEST(StrictReaders, SettingsRefusalsNeverQuoteTheText) {
  for (const char* text : {"{\"k\": \"5ec7e7\",\n \"x\": 5ec7e7}", "{\"k\": \"5ec7e7\" \"5ec7e7\"}"}) {
    const std::string message = settings(text);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find("5ec7e7"), std::string::npos) << message;
  }
}

}  // namespace
