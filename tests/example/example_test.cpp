// The worked example of docs/adding-a-component.md works as the page says,
// and the page still shows its files as they are.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/scenario.h"
#include "example/example_components.h"
#include "platform/builtin_components.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings untouched, so the page and the files are compared byte for byte.
// A file that cannot be opened gives an empty string, which is why the page is checked for being
// non-empty.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WorkedExample, ItsScenarioPassesOnItsScene) {
  platform::register_builtin_components();
  example::register_example_components();
  app::ScenarioSettings settings;
  settings.content_dir = HAUNTED_EXAMPLE_DIR;  // holds scenes/Counting.json
  std::ostringstream out;
  std::ostringstream err;
  app::ScenarioRunner runner(settings, out, err);
  const app::ScenarioOutcome outcome = runner.run_file(fs::path(HAUNTED_EXAMPLE_DIR) / "counting.json");
  EXPECT_EQ(outcome.status, app::ScenarioOutcome::Status::passed) << out.str() << err.str();
  EXPECT_EQ(outcome.passed, 3) << out.str();
  EXPECT_EQ(outcome.failed, 0) << out.str();
}

// Each block the page marks with "<!-- same as tests/example/FILE -->" is that
// file, character for character.
TEST(WorkedExample, ThePageShowsTheFilesAsTheyAre) {
  const std::string page = read_text(fs::path(HAUNTED_DOCS_DIR) / "adding-a-component.md");
  ASSERT_FALSE(page.empty());
  const std::string marker = "<!-- same as tests/example/";
  std::map<std::string, std::string> shown;
  for (auto at = page.find(marker); at != std::string::npos; at = page.find(marker, at + 1)) {
    const auto name_end = page.find(" -->\n", at);
    ASSERT_NE(name_end, std::string::npos);
    const std::string name = page.substr(at + marker.size(), name_end - at - marker.size());
    // The 5 skips the " -->" and its newline, landing on the backticks that open the block.
    const auto fence_end = page.find('\n', name_end + 5);  // the line opening the block
    ASSERT_EQ(page.compare(name_end + 5, 3, "```"), 0) << name << ": a code block follows the marker";
    const auto close = page.find("\n```\n", fence_end);
    ASSERT_NE(close, std::string::npos) << name;
    // Keeps the newline that ends the last line but not the closing fence. For a block opened by
    // "```cpp" and holding "int a;", fence_end is 6 and close is 13 counted from the fence, so 7
    // characters are taken from position 7: the text and its newline.
    shown[name] = page.substr(fence_end + 1, close + 1 - (fence_end + 1));
  }
  for (const char* file :
       {"FrameCounter.h", "FrameCounter.cpp", "example_components.cpp", "scenes/Counting.json", "counting.json"}) {
    SCOPED_TRACE(file);
    // Checked before shown[file] is read, because operator[] would quietly add an empty entry for
    // a file the page lacks.
    ASSERT_EQ(shown.count(file), 1u) << "the page no longer shows it";
    EXPECT_EQ(shown[file], read_text(fs::path(HAUNTED_EXAMPLE_DIR) / file))
        << "docs/adding-a-component.md shows another text than tests/example/" << file;
  }
}

}  // namespace
