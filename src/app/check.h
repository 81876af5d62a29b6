#pragma once
// `haunted check`: reads a content folder's settings and loads every scene,
// without running it, and reports what the game's readers refuse and what
// its code relies on but the content lacks: the scenes it loads by name,
// components behind tags, references the game needs, each level's spawn
// points, waypoints, opening path, hand-held object and way to win, the
// animator parameters the code sets, open spots away from locked doors,
// current navigation meshes, and a house built to the scale of the numbers
// the code fixes (check_scale.h).

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace app {

/// The settings.json key whose value "true" marks a content folder as a
/// fixture: partial content for a test, which need not hold every scene the
/// game loads.
inline constexpr std::string_view fixture_setting = "content.fixture";

/// One problem: "<scene>: <object path>: <what is missing>".
struct CheckProblem {
  std::string scene;
  std::string object;  // "" for the scene as a whole
  std::string missing;
  std::string line() const;
};

/// Every problem of every scene of `content_dir`, scene by scene in name order.
std::vector<CheckProblem> check_content(const std::filesystem::path& content_dir);

/// Prints one line per problem to `err` (a summary to `out`); 0 when there
/// is none, 1 otherwise.
int run_check(const std::filesystem::path& content_dir, std::ostream& out, std::ostream& err);

}  // namespace app
