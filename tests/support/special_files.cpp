/*
 * Creates files of unusual kinds for tests and describes whatever sits at a path as text.
 * what_is_under() runs what_is_at() over a tree, so two snapshots can be compared to see what
 * changed.
 */
#include "support/special_files.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace support {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path) {
  throw std::runtime_error(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

void make_fifo(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0600) != 0) fail("mkfifo", path);
}

void make_socket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  // The terminating zero needs a byte too, hence >=: a name exactly as long as sun_path is
  // refused.
  if (name.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + name);
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) fail("socket", path);
  // bind() creates the socket file, which stays after the descriptor is closed.
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
  if (bound != 0) fail("bind", path);
}

// Returns false instead of throwing, as creating device nodes usually needs privileges a test may
// lack.
bool make_null_device(const std::filesystem::path& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

std::string what_is_at(const std::filesystem::path& path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link is described itself, even when its target is
  // gone.
  if (::lstat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISFIFO(st.st_mode)) return "FIFO";
  if (S_ISSOCK(st.st_mode)) return "socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    return std::string(S_ISCHR(st.st_mode) ? "character" : "block") + " device " + std::to_string(major(st.st_rdev)) +
           ":" + std::to_string(minor(st.st_rdev));
  }
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISLNK(st.st_mode)) return "symbolic link to " + std::filesystem::read_symlink(path).string();
  // Opened only after the other kinds are ruled out: opening a FIFO for reading would block until
  // a writer came.
  std::ifstream in(path, std::ios::binary);
  const std::string content(std::istreambuf_iterator<char>(in), {});
  if (content.size() <= 80) return "regular file: " + content;
  // A long file by its size and hash, so that a failed comparison stays readable.
  std::uint64_t hash = 14695981039346656037ull;
  // FNV-1a; the cast keeps bytes above 127 from being sign-extended.
  for (const char c : content) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return "regular file of " + std::to_string(content.size()) + " bytes, hash " + std::to_string(hash);
}

std::map<std::string, std::string> what_is_under(const std::filesystem::path& folder) {
  std::map<std::string, std::string> found;
  // Links to folders are listed but not entered, the iterator's default.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    found[entry.path().string()] = what_is_at(entry.path());
  }
  return found;
}

}  // namespace support
