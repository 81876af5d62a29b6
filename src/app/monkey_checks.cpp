/*
 * Supplies the checks of a monkey run: transforms, log lines, unlocked progress, resident memory
 * and the preference store. Those that judge answer with empty text when all is well and with a
 * description otherwise. The log, progress and memory watches remember what they saw before, so
 * they must be fed in the order of play; the transform and store checks start afresh on each call.
 */
#include "app/monkey_checks.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/game_object.h"
#include "runtime/world.h"

namespace app {

namespace {

bool finite(platform::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(platform::Quat q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

std::string vec_text(platform::Vec3 v) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%g, %g, %g)", v.x, v.y, v.z);
  return buffer;
}

}  // namespace

std::string mib_text(std::size_t bytes) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return buffer;
}

// Local values: a world value is made of the locals above it, so a bad one
// shows in a local first, and reading locals computes nothing.
std::string non_finite_transform(const runtime::World& world) {
  std::string found;
  world.for_each_object([&](platform::GameObject& o) {
    // Only the first bad object is reported; the walk goes on, but the rest are skipped.
    if (!found.empty()) return;
    const platform::Transform& t = o.transform();
    if (!finite(t.local_position())) {
      found = "non-finite position of '" + o.path() + "': " + vec_text(t.local_position());
    } else if (!finite(t.local_rotation())) {
      found = "non-finite rotation of '" + o.path() + "'";
    }
  });
  return found;
}

// seen_ counts lines since the log began, while lines() holds only those not yet dropped. With 100
// dropped and seen_ at 120, the next unread line is at index 20.
std::string LogWatch::after_frame(const runtime::MemoryLog& log) {
  const std::uint64_t written = log.written();
  std::string found;
  if (seen_ < log.dropped()) {
    found =
        "log: " + std::to_string(log.dropped() - seen_) + " lines dropped unread (more than the log keeps in a frame)";
    seen_ = log.dropped();
  }
  for (; seen_ < written && found.empty(); ++seen_) {
    const std::string& line = log.lines()[static_cast<std::size_t>(seen_ - log.dropped())].text;
    if (line.rfind("MissingReference", 0) == 0 && allowed_.allowing(line) == nullptr)
      found = "unexpected log line: " + line;
  }
  // Also passes over lines left unread after a finding, so the next call starts with new ones.
  seen_ = written;
  return found;
}

// An equal value is fine. After a drop highest_ stays as it was, so the lower value is reported
// again on the next call.
std::string ProgressWatch::after_frame(int unlocked) {
  if (highest_ && unlocked < *highest_) {
    return std::string(key) + " went down from " + std::to_string(*highest_) + " to " + std::to_string(unlocked);
  }
  highest_ = unlocked;
  return {};
}

void MemoryWatch::sample(std::size_t resident, bool warmed_up) {
  // Zero is what resident_bytes returns when it cannot read the size, so it is no sample.
  if (resident == 0) return;
  if (first_ == 0) first_ = resident;
  if (warmed_up && !have_baseline_) {
    baseline_ = resident;
    have_baseline_ = true;
  }
  last_ = resident;
  if (resident > peak_) peak_ = resident;
}

std::string MemoryWatch::at_end() const {
  // Judges the last sample, not the peak, so a passing spike is no finding. The comparison comes
  // before the subtraction because unsigned sizes would wrap around.
  if (!have_baseline_ || last_ <= baseline_ || last_ - baseline_ <= limit_) return {};
  return "memory grew from " + mib_text(baseline_) + " to " + mib_text(last_) + " resident (more than " +
         mib_text(limit_) + " past the size after warming up)";
}

// The second field of statm is the resident size in pages, hence the multiplication.
std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t total_pages = 0;
  std::size_t resident_pages = 0;
  if (!(statm >> total_pages >> resident_pages)) return 0;
  return resident_pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::string integrity_problem(const std::filesystem::path& database) {
  sqlite3* db = nullptr;
  const std::string path = database.string();
  // Read-only without the create flag, so a missing file is an error instead of a new empty
  // database.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite may hand back a handle even when opening fails. The message is read before the close
    // that frees it.
    std::string problem = "cannot open " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return problem;
  }
  sqlite3_stmt* statement = nullptr;
  std::string answer;
  int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  // A sound database gives the single row "ok"; a damaged one may give several, joined with "; ".
  for (; rc == SQLITE_ROW; rc = sqlite3_step(statement)) {
    if (!answer.empty()) answer += "; ";
    const auto* text = sqlite3_column_text(statement, 0);
    answer += text != nullptr ? reinterpret_cast<const char*>(text) : "";
  }
  // A failed prepare skips the loop and lands here too, so its error becomes part of the answer.
  if (rc != SQLITE_DONE) answer += (answer.empty() ? "" : "; ") + std::string(sqlite3_errmsg(db));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  if (answer == "ok") return {};
  return "integrity check of " + path + ": " + answer;
}

}  // namespace app
