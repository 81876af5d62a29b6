// The web build's preference store: every write copied as text into the
// browser's storage, and read back, with its type, by the next page load.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/prefs/mirrored_preference_store.h"
#include "runtime/sqlite_preference_store.h"

namespace {

class MapMirror final : public client::KeyValueMirror {
 public:
  std::vector<std::pair<std::string, std::string>> entries() const override { return {map.begin(), map.end()}; }
  bool write(std::string_view key, std::string_view text) override {
    if (full) return false;
    map[std::string(key)] = std::string(text);
    return true;
  }
  std::map<std::string, std::string> map;
  bool full = false;
};

std::unique_ptr<client::MirroredPreferenceStore> open(MapMirror& mirror, std::string* report = nullptr) {
  return std::make_unique<client::MirroredPreferenceStore>(runtime::SqlitePreferenceStore::open(":memory:"), mirror,
                                                           report);
}

// What one page load writes the next one reads, each value with its type
// (an int must not come back as a string, a float must come back exactly).
TEST(MirroredPreferences, WritesComeBackWithTheirTypesAfterAReload) {
  MapMirror mirror;
  {
    auto store = open(mirror);
    store->set_int("LevelsUnlocked", 2);
    store->set_int("Negative", -7);
    store->set_float("Volume", 0.1f);
    store->set_float("Tiny", 1.17549435e-38f);
    store->set_string("Name", "a:b with spaces");
    store->set_string("Empty", "");
    store->set_int("LevelsUnlocked", 3);  // the last write wins
  }
  std::string report = "not cleared";
  auto again = open(mirror, &report);
  EXPECT_EQ(report, "");
  EXPECT_EQ(again->get_int("LevelsUnlocked"), 3);
  EXPECT_EQ(again->get_int("Negative"), -7);
  EXPECT_EQ(again->get_float("Volume"), 0.1f);
  EXPECT_EQ(again->get_float("Tiny"), 1.17549435e-38f);
  EXPECT_EQ(again->get_string("Name"), "a:b with spaces");
  EXPECT_TRUE(again->has_key("Empty"));
  EXPECT_EQ(again->get_string("Volume", "fallback"), "fallback") << "a float read as a string";
  EXPECT_EQ(again->get_int("Name", 5), 5) << "a string read as an int";
}

// Entries another page wrote, or damaged ones, are skipped one by one and
// named; the sound entries beside them still load.
TEST(MirroredPreferences, DamagedEntriesAreSkippedAndNamed) {
  struct Case {
    const char* text;
  };
  for (const Case& c : {Case{""}, Case{"i"}, Case{"i:"}, Case{"i:12x"}, Case{"i:99999999999"}, Case{"f:nope"},
                        Case{"x:1"}, Case{"3"}}) {
    MapMirror mirror;
    mirror.map = {{"Bad", c.text}, {"Good", "i:4"}};
    std::string report;
    auto store = open(mirror, &report);
    EXPECT_FALSE(store->has_key("Bad")) << c.text;
    EXPECT_EQ(store->get_int("Good"), 4) << c.text;
    EXPECT_EQ(report, "preference 'Bad' skipped: its stored text is not an int, float or string entry") << c.text;
  }
}

// A write the storage refuses still holds for this page and says why.
TEST(MirroredPreferences, RefusedWriteIsKeptInMemoryAndReported) {
  MapMirror mirror;
  auto store = open(mirror);
  mirror.full = true;
  store->set_int("LevelsUnlocked", 5);
  EXPECT_EQ(store->get_int("LevelsUnlocked"), 5);
  EXPECT_EQ(store->mirror_problem(), "preference 'LevelsUnlocked' not saved: the browser's storage refused it");
  mirror.full = false;
  store->set_int("LevelsUnlocked", 6);
  EXPECT_EQ(store->mirror_problem(), "");
  EXPECT_EQ(mirror.map["LevelsUnlocked"], "i:6");
}

}  // namespace
