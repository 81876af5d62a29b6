#pragma once
// Preference store kept in a single SQLite file.
//
// Every value lives in an in-memory cache that is loaded at open and serves
// all reads, so a settings screen can poll or scrub values every frame
// without touching SQLite. Writes go through to the database (one autocommit
// transaction each, WAL journal) before they return; writes of an unchanged
// value are skipped entirely.
//
// Not thread-safe: one store per process, used from one thread. Other
// processes' writes to the same file are not picked up after open.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/preference_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace runtime {

class SqlitePreferenceStore final : public platform::PreferenceStore {
 public:
  /// Opens (creating if needed) the store at `path`, or an in-memory store
  /// for ":memory:". Never returns null and never throws for a bad file:
  /// a damaged file, or a store of ours that this build cannot read, is
  /// renamed to `<path>.damaged-<N>` and replaced by a fresh store; another
  /// program's database, a device, or a path that cannot be used at all is
  /// left as it is and the store lives in memory only. Either event is
  /// described in one line in `*report`, which is cleared when the open went
  /// cleanly.
  static std::unique_ptr<SqlitePreferenceStore> open(const std::string& path, std::string* report = nullptr);

  /// True when `path` is a sound SQLite database with tables but no table of
  /// ours: another program's file, which open() leaves alone. Reads only.
  static bool is_other_programs_database(const std::string& path);

  /// $XDG_DATA_HOME/haunted/preferences.sqlite, else
  /// $HOME/.local/share/haunted/preferences.sqlite, else
  /// ./haunted-preferences.sqlite.
  static std::string default_path();

  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;
  ~SqlitePreferenceStore() override;

  bool has_key(std::string_view key) const override;
  int get_int(std::string_view key, int fallback = 0) const override;
  float get_float(std::string_view key, float fallback = 0.0f) const override;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const override;

  void set_int(std::string_view key, int value) override;
  void set_float(std::string_view key, float value) override;
  void set_string(std::string_view key, std::string_view value) override;
  /// Copies committed writes from the WAL into the database file (a passive
  /// checkpoint: it never waits for or blocks a reader). Writes never do this
  /// themselves (SQLite's automatic checkpoint, which made every 1,000th write
  /// slow, is off), except as a bound after many writes without a checkpoint.
  void checkpoint() override;
  /// Writes after which a write checkpoints after all, so the WAL stays bounded.
  static constexpr std::uint32_t forced_checkpoint_writes = 20000;

  /// Why the most recent set_* did not reach the database; empty when it did
  /// (or had nothing to write). A failed write leaves the old value readable.
  std::string last_error() const;

  /// Every key and its value, by key (what a recording starts from).
  std::vector<std::pair<std::string, std::variant<int, float, std::string>>> entries() const;

  /// The file backing this store, or ":memory:" when nothing is persisted.
  const std::string& path() const { return path_; }

 private:
  // Variant index is the on-disk kind minus one (see the .cpp).
  using Value = std::variant<int, float, std::string>;

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  // An open, validated database with its statements and contents; defined in
  // the .cpp, where the opening logic lives.
  struct Connection;

  SqlitePreferenceStore(std::string path, Connection&& connection);

  const Value* find(std::string_view key) const;
  void write(std::string_view key, Value value);
  void reload_key(std::string_view key);

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* select_one_ = nullptr;
  Cache cache_;
  std::string last_error_;
  std::uint32_t writes_since_checkpoint_ = 0;
};

}  // namespace runtime
