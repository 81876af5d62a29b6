// Deployment settings read from a file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/settings_file.h"
#include "support/scratch_dir.h"

namespace {

// Gives each test its own scratch folder, and write() puts every text under the one name
// settings.json in it.
class SettingsFileTest : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& text) { return scratch_.write("settings.json", text); }
  support::ScratchDir scratch_{"settings"};
  // Declared after scratch_ because members are initialised in declaration order and this one
  // reads scratch_.path().
  const std::filesystem::path dir_ = scratch_.path();
};

TEST_F(SettingsFileTest, AMissingFileLeavesEverySettingAtItsFallback) {
  runtime::SettingsFile settings;
  std::string error;
  EXPECT_TRUE(settings.read(dir_ / "absent.json", &error));
  EXPECT_EQ(settings.get("store.host", "fallback"), "fallback");
}

TEST_F(SettingsFileTest, ReadsStringsAndLetsLaterSetsOverride) {
  runtime::SettingsFile settings;
  std::string error;
  ASSERT_TRUE(settings.read(write(R"({"store.host": "example.test", "a": ""})"), &error)) << error;
  EXPECT_EQ(settings.get("store.host"), "example.test");
  // The key is present with empty text, so the stored value wins over the fallback.
  EXPECT_EQ(settings.get("a", "fallback"), "");
  settings.set("store.host", "other.test");
  EXPECT_EQ(settings.get("store.host"), "other.test");
}

TEST_F(SettingsFileTest, RefusalsNameTheFileAndNeverQuoteItsText) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"{\"ads.secret\": \"5ec7e7c0ffee\",\n \"x\": 5ec7e7}", ":2: /x: not valid JSON"},
      {"[\"5ec7e7c0ffee\"]", ": settings must be a JSON object of strings"},
      {"{\"ads.secret\": 5}", ":1: /ads.secret: a setting must be a string"},
  };
  for (const Case& c : cases) {
    runtime::SettingsFile settings;
    std::string error;
    const auto path = write(c.text);
    EXPECT_FALSE(settings.read(path, &error)) << c.text;
    EXPECT_EQ(error, path.string() + c.expected) << c.text;
    // The first two texts hold this marker, so a message echoing their values would contain it.
    EXPECT_EQ(error.find("5ec7e7"), std::string::npos) << error;
  }
}

TEST_F(SettingsFileTest, AFolderInPlaceOfTheFileIsRefused) {
  runtime::SettingsFile settings;
  std::string error;
  // A folder takes the file's name, so the path exists, unlike the absent file that read()
  // accepts.
  std::filesystem::create_directories(dir_ / "settings.json");
  EXPECT_FALSE(settings.read(dir_ / "settings.json", &error));
  EXPECT_EQ(error, (dir_ / "settings.json").string() + ": the settings file is a folder, not a file");
}

}  // namespace
