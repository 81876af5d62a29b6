/*
 * Checks an output name against what stands there and what the run reads, then stages the new file
 * in a temporary folder and renames it into place. The constructor runs the check and makes the
 * folder, the caller writes to the staging path, and commit() repeats the check before renaming.
 * An early problem is kept and handed back by commit(), so nothing is renamed after a refusal. The
 * destructor clears up whenever commit() did not succeed.
 */
#include "app/safe_output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "app/printable.h"

namespace app {

namespace {

namespace fs = std::filesystem;

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something other than a file";
}

// Inode numbers are unique only within one device, so both must match.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Where a name leads, with the links of its folders resolved and without
// "." or "..", so that two names of one place compare equal.
fs::path place(const fs::path& name) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(name, ec);
  if (ec) return name.lexically_normal();
  // Resolves the part of the path that exists and keeps the rest as text, so a file not yet made
  // can be compared too.
  const fs::path resolved = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : resolved;
}

// Whether `file` lies in `folder` or below, by the folders' identity (so a
// second name for the folder, a link or a bind mount, is no way round).
bool lies_in(const fs::path& file, const fs::path& folder) {
  struct stat wanted {};
  if (::stat(folder.c_str(), &wanted) != 0) return false;
  // Climbs from the file's folder to the root: /a/b/c.txt tries /a/b, /a and then /. The root is
  // its own parent, which ends the loop.
  for (fs::path at = place(file).parent_path();; at = at.parent_path()) {
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0 && same_file(st, wanted)) return true;
    if (at == at.parent_path()) return false;
  }
}

// Why `target` may not be replaced, or "". `replaced` is set to the file
// that would be: the target, or the end of its link.
std::string output_problem(const fs::path& target, const OutputGuard& guard, fs::path& replaced) {
  if (target.empty()) return "the output file name is empty";
  replaced = target;
  struct stat st {};
  const bool exists = ::lstat(target.c_str(), &st) == 0;
  // A missing name is fine here, as a new file may be made; a missing folder is reported further
  // down.
  if (!exists && errno != ENOENT && errno != ENOTDIR)
    return std::string("cannot be looked at: ") + std::strerror(errno);
  if (exists && S_ISLNK(st.st_mode)) {
    if (!guard.follow_links) return "is a symbolic link, not a regular file";
    // Unlike lstat, stat follows the link, so from here st describes the file at its end. The
    // comparison with the inputs below relies on that.
    if (::stat(target.c_str(), &st) != 0) return "is a symbolic link to nothing, not a regular file";
    if (!S_ISREG(st.st_mode))
      return std::string("is a symbolic link to ") + kind_of(st.st_mode) + ", not a regular file";
    std::error_code ec;
    replaced = fs::canonical(target, ec);
    if (ec) return "is a symbolic link that cannot be followed: " + ec.message();
  } else if (exists && !S_ISREG(st.st_mode)) {
    return std::string("is ") + kind_of(st.st_mode) + ", not a regular file";
  }

  // A bare file name has an empty parent path, which stat would reject, so "." stands in for it.
  const fs::path folder = replaced.parent_path().empty() ? fs::path(".") : replaced.parent_path();
  struct stat folder_st {};
  if (::stat(folder.c_str(), &folder_st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "the folder " + in_quotes(folder.string()) + " does not exist";
    return "the folder " + in_quotes(folder.string()) + " cannot be looked at: " + std::strerror(errno);
  }
  if (!S_ISDIR(folder_st.st_mode)) return in_quotes(folder.string()) + " is not a folder";

  const fs::path where = place(replaced);
  for (const auto& input : guard.input_files) {
    struct stat input_st {};
    // The path comparison also covers inputs that do not exist yet, while the identity comparison
    // finds a hard link under another name. The latter needs `exists`, because st is filled only
    // then.
    const bool same =
        place(input.path) == where || (exists && ::stat(input.path.c_str(), &input_st) == 0 && same_file(input_st, st));
    if (same) return "is " + input.what + ", which the run reads";
  }
  for (const auto& input : guard.input_folders) {
    if (lies_in(replaced, input.path)) return "is inside " + input.what + ", which the run reads";
  }
  return {};
}

}  // namespace

SafeOutput::SafeOutput(const std::filesystem::path& target, OutputGuard guard)
    : target_(target), guard_(std::move(guard)) {
  problem_ = output_problem(target_, guard_, replaced_);
  if (!problem_.empty()) return;
  const fs::path folder = replaced_.parent_path().empty() ? fs::path(".") : replaced_.parent_path();
  // The folder sits beside the file so that the rename stays within one file system. mkdtemp
  // writes its choice over the X's in place: out/map.svg may be staged as
  // out/.map.svg.a1B2c3/map.svg.
  std::string pattern = (folder / ("." + replaced_.filename().string() + ".XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    problem_ = "cannot make a temporary folder in " + in_quotes(folder.string()) + ": " + std::strerror(errno);
    return;
  }
  folder_ = pattern;
  staging_ = folder_ / replaced_.filename();
}

SafeOutput::~SafeOutput() {
  if (folder_.empty()) return;
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::string SafeOutput::commit() {
  if (!problem_.empty()) return problem_;
  fs::path now;
  if (std::string problem = output_problem(target_, guard_, now); !problem.empty()) return problem;
  // The name may pass the check again and still lead to another file, for instance when its link
  // was changed during the run.
  if (place(now) != place(replaced_)) return "was changed while the run went on (it leads elsewhere now)";
  // Renames onto replaced_ and not target_, so a followed link stays a link. On failure folder_
  // stays set and the destructor removes the staged file.
  if (std::rename(staging_.c_str(), replaced_.c_str()) != 0) {
    return std::string("cannot be replaced: ") + std::strerror(errno);
  }
  std::error_code ignored;
  fs::remove(folder_, ignored);
  // Tells the destructor that nothing is left to remove.
  folder_.clear();
  return {};
}

OutputGuard run_inputs_guard(const std::filesystem::path& content_dir, const std::string& preferences_path) {
  OutputGuard guard;
  guard.input_folders.push_back({content_dir, "the content folder"});
  if (preferences_path != ":memory:") {
    const std::string& store = preferences_path;
    // A store at game.db also protects game.db-wal, game.db-journal and game.db-shm, whether or
    // not they exist at the moment.
    guard.input_files.push_back({store, "the preference store"});
    guard.input_files.push_back({store + "-wal", "the preference store's write-ahead log"});
    guard.input_files.push_back({store + "-journal", "the preference store's journal"});
    guard.input_files.push_back({store + "-shm", "the preference store's shared memory index"});
  }
  return guard;
}

}  // namespace app
