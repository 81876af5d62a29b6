/*
 * Opens the path first and then judges the open descriptor, so the type and size checks and the
 * reads all concern the same file. Contents gather in one buffer that may grow to one byte past
 * the limit, enough to prove a file too large. Each refusal goes through one helper that sets the
 * status and message together.
 */
#include "runtime/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace runtime {

namespace {

// Closes the descriptor on every path out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string size_text(std::size_t bytes) {
  // Shifting drops the remainder: 1536 bytes gives "1 KiB".
  if (bytes >= (1u << 20)) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10)) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

FileRead read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  FileRead out;
  // Moves `out` away, so its result must be returned at once; clearing the text keeps partial
  // contents from reaching the caller.
  auto fail = [&out](FileRead::Status status, std::string problem) {
    out.status = status;
    out.problem = std::move(problem);
    out.text.clear();
    return std::move(out);
  };
  // O_NONBLOCK: opening a FIFO for reading otherwise waits for a writer.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    const int error = errno;
    // ENOTDIR means a parent in the path is not a folder, so nothing can exist there.
    if (error == ENOENT || error == ENOTDIR) return fail(FileRead::Status::missing, "does not exist");
    return fail(FileRead::Status::unreadable, std::string("cannot be read: ") + std::strerror(error));
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    return fail(FileRead::Status::unreadable, std::string("cannot be read: ") + std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) return fail(FileRead::Status::not_regular, "is a folder, not a file");
  if (!S_ISREG(info.st_mode)) return fail(FileRead::Status::not_regular, "is not a regular file");
  if (static_cast<std::size_t>(info.st_size) > max_bytes) {
    return fail(FileRead::Status::too_large, "is larger than " + size_text(max_bytes));
  }
  // A regular file never blocks; reading on past the size it had catches one
  // that grows while it is read.
  out.text.resize(static_cast<std::size_t>(info.st_size) + 1);
  // The spare byte lets an unchanged file reach end of file without a resize: 10 bytes fill 10 of
  // 11, then read returns 0.
  std::size_t filled = 0;
  while (true) {
    if (filled == out.text.size()) {
      if (out.text.size() > max_bytes) return fail(FileRead::Status::too_large, "is larger than " + size_text(max_bytes));
      out.text.resize(std::min(out.text.size() * 2, max_bytes + 1));
    }
    const ssize_t n = ::read(file.fd, out.text.data() + filled, out.text.size() - filled);
    if (n < 0) {
      // A signal interrupted the read before any data arrived; `filled` is unchanged, so the same
      // read is repeated.
      if (errno == EINTR) continue;
      return fail(FileRead::Status::unreadable, std::string("cannot be read: ") + std::strerror(errno));
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  out.text.resize(filled);
  if (filled > max_bytes) return fail(FileRead::Status::too_large, "is larger than " + size_text(max_bytes));
  return out;
}

}  // namespace runtime
