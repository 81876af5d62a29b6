#include "runtime/sqlite_preference_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

namespace runtime {
namespace {

namespace fs = std::filesystem;

constexpr char kMemoryPath[] = ":memory:";

// A file is only trusted when both its user_version and the stored text of its
// one table match these. Changing the table means bumping the version and
// teaching open() to migrate, or older files will be set aside as damaged.
// The CHECK uses BETWEEN, not IN (...): SQLite builds a temporary table for an
// IN list on every insert, which made each write about four times slower.
constexpr int kFormatVersion = 1;
constexpr char kSetFormatVersion[] = "PRAGMA user_version = 1";
constexpr char kCreateTable[] =
    "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 3), value) WITHOUT ROWID";

// Kind codes as stored; the cache's variant index is the code minus one.
constexpr int kKindInt = 1;
constexpr int kKindFloat = 2;
constexpr int kKindString = 3;

constexpr char kNotSaved[] = "; using an in-memory store, changes will not be saved";

struct DbCloser {
  void operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Result code plus the connection's message, captured before a later call
// can overwrite it.
struct Status {
  int rc = SQLITE_OK;
  std::string message;
  bool ok() const { return rc == SQLITE_OK; }
};

Status status_of(sqlite3* db, int rc) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return {};
  return {rc, sqlite3_errmsg(db)};
}

// Only these mean the bytes on disk are bad; anything else (locked, no
// permission, no space) says nothing about the file and must not get it
// renamed.
bool is_damage(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return true;
    default:
      return false;
  }
}

// SQLite binds a null pointer as SQL NULL, but an empty string_view (whose
// data() may be null) is a real, empty key or value.
int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.data() != nullptr ? text.data() : "", text.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
}

std::string column_string(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  const int size = sqlite3_column_bytes(stmt, column);
  return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

Status prepare(sqlite3* db, const char* sql, StmtHandle& out, unsigned flags = 0) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
  out.reset(raw);
  return status_of(db, rc);
}

// Steps a parameterless statement to the end; PRAGMAs that echo a value have
// their rows ignored.
Status run(sqlite3* db, const char* sql) {
  StmtHandle stmt;
  if (Status s = prepare(db, sql, stmt); !s.ok()) return s;
  int rc = SQLITE_ROW;
  while (rc == SQLITE_ROW) rc = sqlite3_step(stmt.get());
  return status_of(db, rc);
}

// First column of the first row of a parameterless query; `out` is left alone
// when there is no row.
template <typename T>
Status query(sqlite3* db, const char* sql, T& out) {
  StmtHandle stmt;
  if (Status s = prepare(db, sql, stmt); !s.ok()) return s;
  const int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_ROW) {
    if constexpr (std::is_same_v<T, std::string>) {
      out = column_string(stmt.get(), 0);
    } else {
      out = sqlite3_column_int64(stmt.get(), 0);
    }
  }
  return status_of(db, rc);
}

std::string in_quotes(const std::string& path) { return "'" + path + "'"; }

std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

bool taken(const std::string& path) {
  std::error_code ec;
  // Unknown (e.g. permission error) counts as taken: never rename onto it.
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Moves a damaged file to the first free "<path>.damaged-<N>", taking its
// journal files along under matching names. That keeps everything it held
// (including writes still in its WAL) openable as one database, and leaves
// no old journal beside the fresh file.
bool set_aside(const std::string& path, std::string& aside, std::string& error) {
  static constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};
  for (int n = 1; n < 10000; ++n) {
    const std::string candidate = path + ".damaged-" + std::to_string(n);
    bool free = !taken(candidate);
    for (const char* sidecar : kSidecars) free = free && !taken(candidate + sidecar);
    if (!free) continue;

    std::error_code ec;
    fs::rename(path, candidate, ec);
    if (ec) {
      error = "could not rename it: " + ec.message();
      return false;
    }
    aside = candidate;
    for (const char* sidecar : kSidecars) {
      const std::string from = path + sidecar;
      if (!taken(from)) continue;
      // The -shm index is rebuilt from the WAL, and an empty journal holds
      // nothing; those are dropped rather than kept as clutter.
      std::error_code size_ec;
      const bool worthless = std::string_view(sidecar) == "-shm" || fs::file_size(from, size_ec) == 0;
      if (!worthless) fs::rename(from, candidate + sidecar, ec);
      if (worthless || ec) fs::remove(from, ec);
      if (ec) {
        error = "moved it to " + in_quotes(candidate) + " but could not move " + in_quotes(from) + ": " + ec.message();
        return false;
      }
    }
    return true;
  }
  error = "no free name to rename it to";
  return false;
}

// A database with tables but none named as ours belongs to another program:
// it is refused and left as it is, never set aside as damaged.
bool is_foreign_layout(sqlite3_int64 objects, const std::string& preferences_table) {
  return objects > 0 && preferences_table.empty();
}

}  // namespace

struct SqlitePreferenceStore::Connection {
  struct Failure {
    bool damaged = false;  // the file itself is bad, as opposed to unusable
    std::string problem;
    bool foreign = false;  // a sound database of another program: never set aside
  };

  // Declared first so it is closed after the statements are finalized.
  DbHandle db;
  StmtHandle upsert;
  StmtHandle select_one;
  Cache cache;

  static std::variant<Connection, Failure> open(const std::string& path);

  // Reads the (kind, value) pair at `column`, `column + 1`; nullopt with a
  // reason when the row is not something this store writes.
  static std::optional<Value> decode(sqlite3_stmt* stmt, int column, std::string& problem);

  static_assert(std::is_same_v<std::variant_alternative_t<kKindInt - 1, Value>, int>);
  static_assert(std::is_same_v<std::variant_alternative_t<kKindFloat - 1, Value>, float>);
  static_assert(std::is_same_v<std::variant_alternative_t<kKindString - 1, Value>, std::string>);
};

std::optional<SqlitePreferenceStore::Value> SqlitePreferenceStore::Connection::decode(sqlite3_stmt* stmt, int column,
                                                                                      std::string& problem) {
  const int value_type = sqlite3_column_type(stmt, column + 1);
  const sqlite3_int64 kind =
      sqlite3_column_type(stmt, column) == SQLITE_INTEGER ? sqlite3_column_int64(stmt, column) : 0;
  switch (kind) {
    case kKindInt:
      if (value_type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, column + 1);
        if (v >= INT_MIN && v <= INT_MAX) return Value(std::in_place_index<kKindInt - 1>, static_cast<int>(v));
      }
      problem = "int preference with a non-int value";
      return std::nullopt;
    case kKindFloat:
      // SQLite stores NaN as NULL.
      if (value_type == SQLITE_NULL) {
        return Value(std::in_place_index<kKindFloat - 1>, std::numeric_limits<float>::quiet_NaN());
      }
      if (value_type == SQLITE_FLOAT) {
        const double v = sqlite3_column_double(stmt, column + 1);
        if (!std::isfinite(v) || std::fabs(v) <= FLT_MAX) {
          return Value(std::in_place_index<kKindFloat - 1>, static_cast<float>(v));
        }
      }
      problem = "float preference with a non-float value";
      return std::nullopt;
    case kKindString:
      if (value_type == SQLITE_TEXT)
        return Value(std::in_place_index<kKindString - 1>, column_string(stmt, column + 1));
      problem = "string preference with a non-string value";
      return std::nullopt;
    default:
      problem = "preference of unknown kind";
      return std::nullopt;
  }
}

std::variant<SqlitePreferenceStore::Connection, SqlitePreferenceStore::Connection::Failure>
SqlitePreferenceStore::Connection::open(const std::string& path) {
  sqlite3* raw = nullptr;
  const int open_rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Connection c;
  c.db.reset(raw);
  if (open_rc != SQLITE_OK) {
    return Failure{false, raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(open_rc)};
  }
  sqlite3* db = c.db.get();
  auto fail = [](const Status& s) { return Failure{is_damage(s.rc), s.message}; };

  sqlite3_extended_result_codes(db, 1);
  // Another instance briefly holding the lock should not cost us the file.
  sqlite3_busy_timeout(db, 2000);
  // If the file is given up on below, closing must not checkpoint into it:
  // it is set aside exactly as found. Re-enabled once the file proves good.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));

  // The first statement that reads the file; a non-database fails here.
  sqlite3_int64 version = 0;
  if (Status s = query(db, "PRAGMA user_version", version); !s.ok()) return fail(s);
  if (sqlite3_db_readonly(db, "main") == 1) return Failure{false, "the file is read-only"};
  std::string check;
  if (Status s = query(db, "PRAGMA quick_check(1)", check); !s.ok()) return fail(s);
  if (check != "ok") return Failure{true, "integrity check failed: " + check};

  // Check and create under one write lock, so two instances starting at once
  // cannot both create the table.
  if (Status s = run(db, "BEGIN IMMEDIATE"); !s.ok()) return fail(s);
  std::string problem;
  Status s = query(db, "PRAGMA user_version", version);
  sqlite3_int64 objects = 0;
  if (s.ok()) s = query(db, "SELECT count(*) FROM sqlite_master", objects);
  std::string layout;
  if (s.ok()) {
    s = query(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'preferences'", layout);
  }
  if (s.ok()) {
    if (is_foreign_layout(objects, layout)) {
      run(db, "ROLLBACK");
      return Failure{false, "tables of another program", true};
    }
    if (version == 0 && objects == 0) {
      s = run(db, kCreateTable);
      if (s.ok()) s = run(db, kSetFormatVersion);
    } else if (version == 0) {
      problem = "not a preferences database";
    } else if (version != kFormatVersion) {
      problem = "unknown format version " + std::to_string(version);
    } else if (objects != 1 || layout != kCreateTable) {
      problem = "unexpected table layout";
    }
  }
  if (s.ok() && problem.empty()) s = run(db, "COMMIT");
  if (!s.ok() || !problem.empty()) {
    run(db, "ROLLBACK");
    return s.ok() ? Failure{true, problem} : fail(s);
  }

  // Kept for the life of the store: every write and failure check reuses them.
  constexpr unsigned kPersistent = SQLITE_PREPARE_PERSISTENT;
  if (Status p = prepare(db,
                         "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
                         "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                         c.upsert, kPersistent);
      !p.ok()) {
    return fail(p);
  }
  if (Status p = prepare(db, "SELECT kind, value FROM preferences WHERE key = ?1", c.select_one, kPersistent);
      !p.ok()) {
    return fail(p);
  }

  StmtHandle load;
  if (Status p = prepare(db, "SELECT key, kind, value FROM preferences", load); !p.ok()) {
    return fail(p);
  }
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(load.get())) == SQLITE_ROW) {
    if (sqlite3_column_type(load.get(), 0) != SQLITE_TEXT) return Failure{true, "non-text key"};
    std::optional<Value> value = decode(load.get(), 1, problem);
    if (!value) return Failure{true, problem};
    c.cache.emplace(column_string(load.get(), 0), std::move(*value));
  }
  if (Status p = status_of(db, rc); !p.ok()) return fail(p);
  load.reset();

  // Only now that the whole file is known to be ours may it be switched to
  // WAL, which rewrites its header. WAL + NORMAL: each autocommit write
  // survives a killed process, and a power cut can only drop the latest
  // writes, never leave a broken file.
  if (Status p = run(db, "PRAGMA journal_mode = WAL"); !p.ok()) return fail(p);
  if (Status p = run(db, "PRAGMA synchronous = NORMAL"); !p.ok()) return fail(p);
  // Checkpoints run at quiet moments (checkpoint()), not inside a write.
  sqlite3_wal_autocheckpoint(db, 0);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
  return c;
}

SqlitePreferenceStore::SqlitePreferenceStore(std::string path, Connection&& connection)
    : path_(std::move(path)),
      db_(connection.db.release()),
      upsert_(connection.upsert.release()),
      select_one_(connection.select_one.release()),
      cache_(std::move(connection.cache)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(select_one_);
  sqlite3_close(db_);
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::open(const std::string& path, std::string* report) {
  auto finish = [report](std::string where, Connection&& c, std::string message) {
    if (report != nullptr) *report = one_line(std::move(message));
    return std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(std::move(where), std::move(c)));
  };
  auto in_memory = [&finish](std::string message) {
    auto attempt = Connection::open(kMemoryPath);
    if (auto* c = std::get_if<Connection>(&attempt)) {
      return finish(kMemoryPath, std::move(*c), std::move(message));
    }
    // Practically only out of memory; the store then keeps nothing and every
    // write reports why.
    message += " (the in-memory store failed too: " + std::get<Connection::Failure>(attempt).problem + ")";
    return finish(kMemoryPath, Connection{}, std::move(message));
  };

  if (path == kMemoryPath) {
    auto attempt = Connection::open(path);
    if (auto* c = std::get_if<Connection>(&attempt)) return finish(path, std::move(*c), {});
    return in_memory("could not open an in-memory preference store: " + std::get<Connection::Failure>(attempt).problem);
  }
  if (path.empty()) return in_memory(std::string("no preferences path given") + kNotSaved);
  {
    // A device or FIFO would be read as an empty database, with a journal
    // created beside it: only a regular file (or none yet) is used.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      return in_memory("cannot use preferences file " + in_quotes(path) + " (not a regular file)" + kNotSaved);
    }
  }

  const fs::path parent = fs::path(path).parent_path();
  std::string dir_problem;
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) dir_problem = "; could not create its directory: " + ec.message();
  }

  auto attempt = Connection::open(path);
  if (auto* c = std::get_if<Connection>(&attempt)) return finish(path, std::move(*c), {});
  const auto& failure = std::get<Connection::Failure>(attempt);
  if (failure.foreign) {
    return in_memory("preferences file " + in_quotes(path) + " is another program's database, so it is left alone" +
                     kNotSaved);
  }
  if (!failure.damaged) {
    return in_memory("cannot use preferences file " + in_quotes(path) + " (" + failure.problem + ")" + dir_problem +
                     kNotSaved);
  }

  const std::string damage = "preferences file " + in_quotes(path) + " is damaged (" + failure.problem + ")";
  std::string aside;
  std::string aside_error;
  if (!set_aside(path, aside, aside_error)) {
    return in_memory(damage + " and could not be set aside: " + aside_error + kNotSaved);
  }
  auto fresh = Connection::open(path);
  if (auto* c = std::get_if<Connection>(&fresh)) {
    return finish(path, std::move(*c), damage + "; moved it to " + in_quotes(aside) + " and started a fresh one");
  }
  return in_memory(damage + "; moved it to " + in_quotes(aside) + " but could not create a fresh one (" +
                   std::get<Connection::Failure>(fresh).problem + ")" + kNotSaved);
}

bool SqlitePreferenceStore::is_other_programs_database(const std::string& path) {
  if (path == kMemoryPath || path.empty()) return false;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  DbHandle db(raw);
  if (rc != SQLITE_OK) return false;
  sqlite3_int64 objects = 0;
  std::string layout;
  // A damaged or locked file fails these reads and is not called foreign.
  if (!query(db.get(), "SELECT count(*) FROM sqlite_master", objects).ok()) return false;
  if (!query(db.get(), "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'preferences'", layout).ok()) {
    return false;
  }
  return is_foreign_layout(objects, layout);
}

std::string SqlitePreferenceStore::default_path() {
  // A relative XDG_DATA_HOME is invalid and ignored, like other XDG-aware
  // programs do, rather than resolved against whatever the cwd happens to be.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) {
    return (fs::path(xdg) / "haunted" / "preferences.sqlite").string();
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    return (fs::path(home) / ".local" / "share" / "haunted" / "preferences.sqlite").string();
  }
  return "./haunted-preferences.sqlite";
}

const SqlitePreferenceStore::Value* SqlitePreferenceStore::find(std::string_view key) const {
  const auto it = cache_.find(key);
  return it != cache_.end() ? &it->second : nullptr;
}

bool SqlitePreferenceStore::has_key(std::string_view key) const { return find(key) != nullptr; }

int SqlitePreferenceStore::get_int(std::string_view key, int fallback) const {
  const Value* v = find(key);
  const int* i = v != nullptr ? std::get_if<int>(v) : nullptr;
  return i != nullptr ? *i : fallback;
}

float SqlitePreferenceStore::get_float(std::string_view key, float fallback) const {
  const Value* v = find(key);
  const float* f = v != nullptr ? std::get_if<float>(v) : nullptr;
  return f != nullptr ? *f : fallback;
}

std::string SqlitePreferenceStore::get_string(std::string_view key, std::string_view fallback) const {
  const Value* v = find(key);
  const std::string* s = v != nullptr ? std::get_if<std::string>(v) : nullptr;
  return s != nullptr ? *s : std::string(fallback);
}

void SqlitePreferenceStore::set_int(std::string_view key, int value) {
  write(key, Value(std::in_place_index<kKindInt - 1>, value));
}

void SqlitePreferenceStore::set_float(std::string_view key, float value) {
  write(key, Value(std::in_place_index<kKindFloat - 1>, value));
}

void SqlitePreferenceStore::set_string(std::string_view key, std::string_view value) {
  write(key, Value(std::in_place_index<kKindString - 1>, std::string(value)));
}

std::vector<std::pair<std::string, std::variant<int, float, std::string>>> SqlitePreferenceStore::entries() const {
  std::vector<std::pair<std::string, std::variant<int, float, std::string>>> out(cache_.begin(), cache_.end());
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

std::string SqlitePreferenceStore::last_error() const { return last_error_; }

void SqlitePreferenceStore::write(std::string_view key, Value value) {
  const auto it = cache_.find(key);
  if (it != cache_.end() && it->second.index() == value.index()) {
    // Floats compare by bits: 0.0 and -0.0 differ, and a NaN equals itself.
    const bool unchanged = std::visit(
        [&](const auto& old) {
          using T = std::decay_t<decltype(old)>;
          if constexpr (std::is_same_v<T, float>) {
            return std::bit_cast<std::uint32_t>(old) == std::bit_cast<std::uint32_t>(std::get<T>(value));
          } else {
            return old == std::get<T>(value);
          }
        },
        it->second);
    if (unchanged) {
      last_error_.clear();
      return;
    }
  }
  if (db_ == nullptr) {
    last_error_ = "no database is open";
    return;
  }

  sqlite3_stmt* stmt = upsert_;
  int rc = bind_text(stmt, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, static_cast<int>(value.index()) + 1);
  if (rc == SQLITE_OK) {
    rc = std::visit(
        [stmt](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int>) {
            return sqlite3_bind_int(stmt, 3, v);
          } else if constexpr (std::is_same_v<T, float>) {
            return sqlite3_bind_double(stmt, 3, static_cast<double>(v));
          } else {
            return bind_text(stmt, 3, v);
          }
        },
        value);
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  const std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);

  if (rc == SQLITE_DONE) {
    if (it != cache_.end()) {
      it->second = std::move(value);
    } else {
      cache_.emplace(std::string(key), std::move(value));
    }
    last_error_.clear();
    if (++writes_since_checkpoint_ >= forced_checkpoint_writes) checkpoint();
    return;
  }
  last_error_ = "could not save preference \"" + std::string(key) + "\": " + error;
  reload_key(key);
}

void SqlitePreferenceStore::checkpoint() {
  writes_since_checkpoint_ = 0;
  if (db_ == nullptr) return;
  // Passive: copies what no reader still needs and stops; a busy or failed
  // checkpoint loses nothing (the writes stay in the WAL for the next one).
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void SqlitePreferenceStore::reload_key(std::string_view key) {
  // The failed statement was rolled back, so the database should still hold
  // the cached value; re-reading it makes sure the cache never claims
  // something other than what is on disk.
  sqlite3_stmt* stmt = select_one_;
  if (bind_text(stmt, 1, key) == SQLITE_OK) {
    const int rc = sqlite3_step(stmt);
    const auto it = cache_.find(key);
    std::string problem;
    if (rc == SQLITE_ROW) {
      if (std::optional<Value> v = Connection::decode(stmt, 0, problem)) {
        if (it != cache_.end()) {
          it->second = std::move(*v);
        } else {
          cache_.emplace(std::string(key), std::move(*v));
        }
      }
    } else if (rc == SQLITE_DONE && it != cache_.end()) {
      cache_.erase(it);
    }
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
}

}  // namespace runtime
