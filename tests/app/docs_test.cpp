// What README.md and docs/ say of the tool and the engine is what they do:
// every subcommand is named where the tool is introduced, every excerpt of
// the tour's timeline is lines a real tour prints, and the frame order the
// engine's code points to is where it says.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path docs_dir = HAUNTED_DOCS_DIR;
const fs::path repository = fs::path(HAUNTED_DOCS_DIR).parent_path();

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The fenced code blocks of a Markdown page, each as its lines.
std::vector<std::vector<std::string>> code_blocks(const std::string& page) {
  std::vector<std::vector<std::string>> blocks;
  bool inside = false;
  for (const std::string& line : lines_of(page)) {
    if (line.starts_with("```")) {
      inside = !inside;
      if (inside) blocks.emplace_back();
    } else if (inside) {
      blocks.back().push_back(line);
    }
  }
  return blocks;
}

// The subcommands as `haunted --help` lists them.
std::vector<std::string> subcommands(const std::string& help) {
  std::vector<std::string> names;
  bool listed = false;
  for (const std::string& line : lines_of(help)) {
    if (line == "Subcommands:") {
      listed = true;
    } else if (listed && line.starts_with("  ")) {
      names.push_back(line.substr(2, line.find(' ', 2) - 2));
    } else if (listed && !line.empty()) {
      break;
    }
  }
  return names;
}

TEST(ToolDocs, EverySubcommandIsNamedInTheBannerTheSynopsisAndTheReadme) {
  const support::ToolRun help = support::run_tool({"--help"});
  ASSERT_EQ(help.code, 0) << help.err;
  const std::vector<std::string> names = subcommands(help.out);
  ASSERT_GE(names.size(), 6u) << help.out;
  const std::string banner = help.out.substr(0, help.out.find('\n'));
  const std::string synopsis = read_text(docs_dir / "scenarios.md");
  const std::string readme = read_text(repository / "README.md");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::regex_search(banner, std::regex("\\b" + name))) << "haunted --help opens with: " << banner;
    EXPECT_TRUE(std::regex_search(synopsis, std::regex("\nhaunted (\\[global options\\] )?" + name + "\\b")))
        << "docs/scenarios.md's synopsis has no line for it";
    EXPECT_TRUE(std::regex_search(readme, std::regex("\nbuild/release/haunted ([^\n]* )?" + name + "\\b")))
        << "README's tool section has no example of it";
  }
}

// A block that looks like the timeline (a timed event, the opening line or
// the closing table) is quoted from the tour `make run` plays.
bool is_tour_excerpt(const std::vector<std::string>& block) {
  static const std::regex timed(R"(^\[ *[0-9]+\.[0-9]{2}s\] )");
  for (const std::string& line : block) {
    if (std::regex_search(line, timed) || line.starts_with("Haunted House, headless tour") ||
        line.starts_with("level  result")) {
      return true;
    }
  }
  return false;
}

/// Whether `part` is consecutive lines of `whole`.
bool contains_run(const std::vector<std::string>& whole, const std::vector<std::string>& part) {
  if (part.empty()) return true;
  for (std::size_t at = 0; at + part.size() <= whole.size(); ++at) {
    if (std::equal(part.begin(), part.end(), whole.begin() + static_cast<std::ptrdiff_t>(at))) return true;
  }
  return false;
}

TEST(ToolDocs, TourExcerptsAreLinesOfARealTour) {
  const support::ToolRun tour = support::run_tool({"--prefs", ":memory:", "tour"});
  // Only where the repository lies varies from one machine to the next.
  std::string timeline = tour.out;
  const std::string root = repository.string() + "/";
  for (auto at = timeline.find(root); at != std::string::npos; at = timeline.find(root, at))
    timeline.erase(at, root.size());
  const std::vector<std::string> printed = lines_of(timeline);
  ASSERT_GT(printed.size(), 20u) << tour.err;

  for (const fs::path& page : {repository / "README.md", docs_dir / "scenarios.md"}) {
    SCOPED_TRACE(page.filename().string());
    int excerpts = 0;
    for (const auto& block : code_blocks(read_text(page))) {
      if (!is_tour_excerpt(block)) continue;
      ++excerpts;
      std::string quoted;
      for (const std::string& line : block) quoted += line + "\n";
      EXPECT_TRUE(contains_run(printed, block)) << "this excerpt is not lines the tour prints:\n"
                                                << quoted << "the tour (haunted --prefs :memory: tour) printed:\n"
                                                << timeline;
    }
    EXPECT_GT(excerpts, 0) << "no excerpt of the tour found: the pattern above no longer matches the page";
  }
}

// runtime/world.h and World::step() point to this section for the order of
// a frame instead of writing it out a second time.
TEST(EngineDocs, TheFrameOrderTheEnginePointsToIsOnTheArchitecturePage) {
  const std::string page = read_text(docs_dir / "architecture.md");
  const auto at = page.find("\n## The path of one frame\n");
  ASSERT_NE(at, std::string::npos) << "docs/architecture.md has no section \"The path of one frame\"";
  EXPECT_NE(page.find("`runtime::World::step()`", at), std::string::npos);
}

}  // namespace
