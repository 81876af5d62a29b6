#pragma once
// Files that are not regular files, made inside a test's own scratch folder
// (never the system's /dev), and a description of what stands at a path, to
// show that a command left it alone.
//
//   support::make_fifo(dir / "pipe.svg");
//   const std::string before = support::what_is_at(dir / "pipe.svg");  // "FIFO"

#include <filesystem>
#include <map>
#include <string>

namespace support {

/// A named pipe; throws std::runtime_error when it cannot be made.
void make_fifo(const std::filesystem::path& path);
/// A Unix domain socket's file (left behind when the socket is closed).
void make_socket(const std::filesystem::path& path);
/// A character device with the numbers of the null device. Needs root (or
/// CAP_MKNOD): false when the system refuses, and nothing is made.
bool make_null_device(const std::filesystem::path& path);

/// What stands at `path` without following a link: "nothing", "FIFO",
/// "socket", "character device 1:3", "folder", "symbolic link to TARGET",
/// "regular file: CONTENT", or for a long file its size and a hash of it.
std::string what_is_at(const std::filesystem::path& path);
/// what_is_at of everything under `folder` (links not followed), by path.
std::map<std::string, std::string> what_is_under(const std::filesystem::path& folder);

}  // namespace support
