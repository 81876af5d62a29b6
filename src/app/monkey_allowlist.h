#pragma once
// The log lines a monkey run may meet without it being a fault: each entry a
// piece of text that such a line contains and why the content makes it
// expected. A file of them (JSON):
//
//   {"allowed": [{"contains": "MissingReference: Door.Open", "why": "..."}]}
//
// An entry without a reason is refused, so that none is added to quiet a run.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct AllowedLine {
  std::string contains;
  std::string why;
};

struct Allowlist {
  std::vector<AllowedLine> lines;

  /// The entry that allows `line`, or nullptr.
  const AllowedLine* allowing(std::string_view line) const;

  /// Reads `path`; nullopt with `error` set to "file:line: pointer: problem" when it is refused.
  static std::optional<Allowlist> read(const std::filesystem::path& path, std::string& error);
};

}  // namespace app
