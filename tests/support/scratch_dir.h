#pragma once
// A fresh, empty folder for one test, removed with its contents afterwards.
//
//   support::ScratchDir dir("settings");
//   const auto file = dir.write("scenes/Room.json", "{...}");

#include <filesystem>
#include <string_view>

namespace support {

class ScratchDir {
 public:
  /// Makes <temp>/haunted-<label>-<pid>-<n>, empty. The process id and a
  /// counter keep folders of tests running in parallel processes apart.
  explicit ScratchDir(std::string_view label = "test");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }
  /// Writes `text` to path()/relative (creating folders on the way) and
  /// returns the file's path; throws std::runtime_error when it cannot.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view text) const;

 private:
  std::filesystem::path path_;
};

}  // namespace support
