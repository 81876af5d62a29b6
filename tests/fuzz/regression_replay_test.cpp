// Replays every input that once hung or crashed a reader (tests/fuzz/
// regressions/<reader>/) through the fuzzers' own entry points, so that an
// ordinary test run, also under the sanitizers, catches a return of any of
// them. A hang shows as this test's time-out.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/entry_points.h"

namespace {

namespace fs = std::filesystem;

struct Reader {
  const char* name;  // the folder under regressions/, and the fuzzer's name
  fuzz::Outcome (*read)(std::string_view);
  const char* label;  // how the reader names the input in its messages
};
void PrintTo(const Reader& r, std::ostream* os) { *os << r.name; }

class RegressionReplay : public ::testing::TestWithParam<Reader> {};

TEST_P(RegressionReplay, EveryInputIsReadOrRefusedWithAMessage) {
  const Reader& reader = GetParam();
  const fs::path folder = fs::path(HAUNTED_FUZZ_DIR) / "regressions" / reader.name;
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty()) << folder;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    std::ifstream in(input, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    fuzz::Outcome outcome;
    EXPECT_NO_THROW(outcome = reader.read(text));
    if (outcome.accepted) {
      EXPECT_EQ(outcome.message, "");
    } else {
      EXPECT_EQ(outcome.message.rfind(reader.label, 0), 0u) << outcome.message;
    }
    // "refused-..." inputs are files the tool must never take: a step without end, say.
    if (input.filename().string().rfind("refused-", 0) == 0) {
      EXPECT_FALSE(outcome.accepted) << outcome.message;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, RegressionReplay,
                         ::testing::Values(Reader{"scene_loader", fuzz::scene_loader, "content/scenes/Fuzz.json"},
                                           Reader{"scenario_reader", fuzz::scenario_reader, "fuzz.json"},
                                           Reader{"settings_reader", fuzz::settings_reader, "content/settings.json"},
                                           Reader{"navmesh_reader", fuzz::navmesh_reader,
                                                  "content/scenes/Fuzz.navmesh"},
                                           Reader{"animator_controller_reader", fuzz::animator_controller_reader,
                                                  "content/animators/Fuzz.json"},
                                           Reader{"recording_reader", fuzz::recording_reader, "fuzz.hrec"}),
                         [](const ::testing::TestParamInfo<Reader>& p) { return std::string(p.param.name); });

}  // namespace
