#pragma once
// Reading a whole small file — a scene, a scenario, the settings — without
// trusting the path: a FIFO would block the open for ever and a device such
// as /dev/zero never ends, so only a regular file is read, and only up to a
// limit.

#include <cstddef>
#include <filesystem>
#include <string>

namespace runtime {

struct FileRead {
  enum class Status { ok, missing, not_regular, too_large, unreadable };
  Status status = Status::ok;
  std::string text;  // the contents when ok
  /// Why it was not read, without the path: "does not exist", "is not a
  /// regular file", "is a folder, not a file", "is larger than 4 MiB",
  /// "cannot be read: <reason>"; empty when ok.
  std::string problem;
  bool ok() const { return status == Status::ok; }
};

/// Reads `path` when it is a regular file (a symbolic link to one counts) of
/// at most `max_bytes` bytes. The file is opened without blocking and checked
/// on the open descriptor, so a path swapped for a FIFO after a check cannot
/// block it either.
FileRead read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

/// "N MiB" or "N KiB" (rounded down), for messages about a limit.
std::string size_text(std::size_t bytes);

}  // namespace runtime
