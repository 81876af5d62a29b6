// What error messages add to help a person on: the nearest registered name
// and a short quote of the value that was refused.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/field_codec.h"
#include "platform/registry.h"

namespace {

TEST(NearestNameTest, OffersOnlyALikelySlip) {
  const std::vector<std::string> classes = {"FrameCounter", "GameManager", "UIManager", "Text", "Image"};
  const struct {
    const char* wanted;
    std::optional<std::string> offered;
  } cases[] = {
      {"FrameCountr", "FrameCounter"},   // a letter left out
      {"framecounter", "FrameCounter"},  // case alone
      {"GameManger", "GameManager"},
      {"UIManger", "UIManager"},  // nearer than GameManager
      {"Txet", "Text"},           // two letters swapped count as one slip
      {"Tetx", "Text"},
      {"Tetxs", std::nullopt},        // two slips are too many in a short name
      {"GaemManagr", "GameManager"},  // ... but not in a longer one
      {"x", std::nullopt},
      {"Tent", "Text"},
      {"Door", std::nullopt},               // nothing like it
      {"FrameCounterPanel", std::nullopt},  // a different thing that starts alike
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(platform::nearest_name(c.wanted, classes), c.offered);
  }
  EXPECT_EQ(platform::nearest_name("Text", {}), std::nullopt);
}

TEST(JsonFoundTest, QuotesShortPlainValuesOnly) {
  using nlohmann::json;
  const struct {
    json value;
    std::string shown;
  } cases[] = {
      {json("ten"), "the string \"ten\""},
      {json(""), "the string \"\""},
      {json(std::string(32, 'a')), "the string \"" + std::string(32, 'a') + "\""},
      {json(std::string(33, 'a')), "a string"},  // too long to read at a glance
      {json("line\nbreak"), "a string"},         // would break the one-line message
      {json("caf\xc3\xa9"), "a string"},
      {json(true), "the bool true"},
      {json(-7), "the int -7"},
      {json(3000000000u), "the int 3000000000"},
      {json(1.5), "the number 1.5"},
      {json(nullptr), "null"},
      {json::array({1, 2}), "an array"},
      {json::object({{"a", 1}}), "an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(platform::json_found(c.value), c.shown);
  }
}

}  // namespace
