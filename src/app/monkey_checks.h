#pragma once
// What a monkey run watches while it plays: each check looks at the world
// after a frame and says, in one line, what it found wrong (empty when
// nothing). They keep no reference into the world, so they outlive a
// restart of the game.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/monkey_allowlist.h"

namespace runtime {
class World;
class MemoryLog;
}  // namespace runtime

namespace app {

/// The first transform whose local position or rotation is not finite.
std::string non_finite_transform(const runtime::World& world);

/// Log lines of the engine's missing-reference form that no entry allows.
class LogWatch {
 public:
  explicit LogWatch(const Allowlist& allowed) : allowed_(allowed) {}
  /// Reads the lines written since the last call (a new world starts over).
  std::string after_frame(const runtime::MemoryLog& log);
  void world_replaced() { seen_ = 0; }

 private:
  const Allowlist& allowed_;
  std::uint64_t seen_ = 0;
};

/// The unlocked level, which a run may raise but never lower.
class ProgressWatch {
 public:
  static constexpr const char* key = "UnlockedLevel";
  std::string after_frame(int unlocked);
  std::optional<int> highest() const { return highest_; }

 private:
  std::optional<int> highest_;
};

/// The process's resident size sampled as the run goes, growth measured
/// from a baseline taken once the run has warmed up.
class MemoryWatch {
 public:
  /// `limit_bytes`: the growth allowed past the baseline.
  explicit MemoryWatch(std::size_t limit_bytes) : limit_(limit_bytes) {}
  void sample(std::size_t resident_bytes, bool warmed_up);
  /// The finding at the end of the run: the last sample past the baseline by more than the limit.
  std::string at_end() const;
  std::size_t first() const { return first_; }
  std::size_t baseline() const { return baseline_; }
  std::size_t last() const { return last_; }
  std::size_t peak() const { return peak_; }

 private:
  std::size_t limit_;
  std::size_t first_ = 0;
  std::size_t baseline_ = 0;
  std::size_t last_ = 0;
  std::size_t peak_ = 0;
  bool have_baseline_ = false;
};

/// "18.2 MiB".
std::string mib_text(std::size_t bytes);

/// The resident size of this process (/proc/self/statm), 0 when unknown.
std::size_t resident_bytes();

/// SQLite's `PRAGMA integrity_check` on the file, read only: empty when it
/// answers "ok", else what it answered (or why the file could not be opened).
std::string integrity_problem(const std::filesystem::path& database);

}  // namespace app
