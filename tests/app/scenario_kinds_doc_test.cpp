// docs/scenarios.md lists every step and expectation a scenario can hold,
// and nothing else: its tables are held to the runner's own tables of kinds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/scenario_kinds.h"

namespace {

// The action keys the table under `heading` names: the first key of each
// code span in the first column of its rows ("| `{"click": OBJ}` | ...").
std::set<std::string> documented(const std::string& doc, const std::string& heading) {
  std::set<std::string> keys;
  const std::size_t start = doc.find("\n## " + heading + "\n");
  if (start == std::string::npos) return keys;
  const std::size_t end = doc.find("\n## ", start + 1);
  std::istringstream section(doc.substr(start, end - start));
  for (std::string line; std::getline(section, line);) {
    if (line.rfind("| `{\"", 0) != 0) continue;
    const std::string first_cell = line.substr(0, line.find(" | ", 2));
    for (std::size_t at = first_cell.find("`{\""); at != std::string::npos; at = first_cell.find("`{\"", at + 1)) {
      const std::size_t from = at + 3;
      keys.insert(first_cell.substr(from, first_cell.find('"', from) - from));
    }
  }
  return keys;
}

template <class Kind>
std::set<std::string> names(std::span<const Kind> kinds) {
  std::set<std::string> out;
  for (const Kind& kind : kinds) out.emplace(kind.name);
  return out;
}

TEST(ScenarioKindsDoc, TheReferenceListsEveryKindAndNoOther) {
  std::ifstream in(std::filesystem::path(HAUNTED_DOCS_DIR) / "scenarios.md");
  ASSERT_TRUE(in) << "docs/scenarios.md";
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(documented(text.str(), "Steps"), names(app::scenario_detail::step_kinds()));
  EXPECT_EQ(documented(text.str(), "Expectations"), names(app::scenario_detail::expectation_kinds()));
}

}  // namespace
