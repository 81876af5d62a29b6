/*
 * Exercises the SQLite-backed preference store against real files: value round trips, durability
 * across killed processes, recovery from bad files, and the choice of default path. Most tests
 * write through one store, let it close at the end of a scope, then open the same file again, so
 * the second half reads what reached the disk. A separate raw connection shows what is committed,
 * holds locks or plants faults. Tests that need a crash or a full disk fork a child, which opens
 * its own store and reports back through a pipe.
 */
#include "runtime/sqlite_preference_store.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using runtime::SqlitePreferenceStore;

// A file that cannot be opened reads as an empty string rather than failing, so callers that
// depend on its existence check that themselves.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content in binary mode. The stream closes on return, so the bytes are visible
// to whatever opens the file next.
void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Compares floats by representation: 0.0f == -0.0f is true, but their bits differ in the sign.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Big-endian field of a SQLite file header.
std::uint32_t header_field(const std::string& file_bytes, std::size_t offset, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // The cast stops bytes above 0x7F from being sign-extended into the upper bits. Bytes 0x10
    // 0x00 give 0x10, then 0x1000, which is 4096. Reading past the end throws from at().
    value = value << 8 | static_cast<unsigned char>(file_bytes.at(offset + i));
  }
  return value;
}

// Overwrites database page `page` (1-based) of the file with junk.
void scramble_page(const std::string& file, std::uint32_t page) {
  std::string bytes = read_file(file);
  const std::uint32_t raw_size = header_field(bytes, 16, 2);
  // The page size field is two bytes wide and cannot hold 65536, so SQLite writes 1 for that size.
  const std::size_t page_size = raw_size == 1 ? 65536 : raw_size;
  // Page 0 would wrap around in page - 1 below. A failed assertion leaves only this helper, with
  // the file untouched; the calling test carries on.
  ASSERT_GE(page, 1u);
  ASSERT_GE(bytes.size(), page * page_size) << "file has no page " << page;
  // With 4096-byte pages, page 2 covers bytes 4096 to 8191. The file keeps its length, so the
  // damage is to content alone.
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>((page - 1) * page_size), page_size, '\xA5');
  write_file(file, bytes);
}

// An independent connection to the same file, standing in for another
// process: it sees only what the store has committed.
class RawDb {
 public:
  // Creates the file if it is absent, which lets tests build a database from nothing.
  explicit RawDb(const fs::path& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK) << path; }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  // Closing the last connection to a WAL database normally copies the log into the main file and
  // deletes it. Tests that read the file's bytes right after a RawDb rely on this.
  ~RawDb() { sqlite3_close(db_); }

  sqlite3* get() const { return db_; }

  // Runs several statements separated by semicolons in one call. SQLite allocates the error text,
  // so it is released here; freeing null is harmless.
  void exec(const char* sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error != nullptr ? error : "");
    sqlite3_free(error);
  }

  // Returns the first column of the first row as text, with NULL read as an empty string. The text
  // belongs to the statement, so it is copied before the statement is finalized; an unfinalized
  // statement would also keep the connection from closing.
  std::string text(const char* sql) {
    std::string result;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      result = t != nullptr ? t : "";
    } else {
      ADD_FAILURE() << "no row from " << sql << ": " << sqlite3_errmsg(db_);
    }
    sqlite3_finalize(stmt);
    return result;
  }

  // A query that yields no number makes stoll throw, which ends the test instead of passing a
  // made-up value on.
  long long integer(const char* sql) { return std::stoll(text(sql)); }

 private:
  sqlite3* db_ = nullptr;
};

// Each test gets its own scratch directory, removed afterwards.
class SqlitePreferenceStoreTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name = "prefs.sqlite") const { return (dir_ / name).string(); }

  // Opens a file that is expected to be healthy: nothing to report.
  static std::unique_ptr<SqlitePreferenceStore> open_clean(const std::string& file) {
    // Starts out non-empty so that the check below proves open() clears the report, not merely
    // that it leaves it alone.
    std::string report = "not cleared";
    auto store = SqlitePreferenceStore::open(file, &report);
    EXPECT_EQ(report, "") << file;
    EXPECT_EQ(store->path(), file);
    return store;
  }

  // A genuine store file holding old=1 and a value long enough to spill onto
  // overflow pages, closed cleanly.
  static void make_store_file(const std::string& file) {
    auto store = open_clean(file);
    store->set_int("old", 1);
    store->set_string("padding", std::string(3000, 'p'));
  }

  std::vector<std::string> damaged_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".damaged-") != std::string::npos) names.push_back(name);
    }
    // Directory iteration has no defined order, so the names are sorted to make comparisons
    // stable.
    std::sort(names.begin(), names.end());
    return names;
  }

  support::ScratchDir scratch_{"prefs"};
  // Built from scratch_, so it must stay declared below it.
  const fs::path dir_ = scratch_.path();
};

// ---------------------------------------------------------------- values

TEST_F(SqlitePreferenceStoreTest, IntsRoundTripLiveAndAfterReopen) {
  // The fallback 12345 used in the reads is none of these values, so a lookup that fails cannot
  // pass by coincidence.
  const std::vector<std::pair<std::string, int>> cases = {
      {"zero", 0}, {"one", 1}, {"minus one", -1}, {"max", INT_MAX}, {"min", INT_MIN}};
  {
    auto store = open_clean(path());
    for (const auto& [key, value] : cases) {
      store->set_int(key, value);
      EXPECT_EQ(store->last_error(), "") << key;
      EXPECT_EQ(store->get_int(key, 12345), value) << key;
    }
  }
  // The first store was destroyed at the end of the block above, so these values come from the
  // file.
  auto store = open_clean(path());
  for (const auto& [key, value] : cases) {
    EXPECT_TRUE(store->has_key(key)) << key;
    EXPECT_EQ(store->get_int(key, 12345), value) << key;
  }
}

TEST_F(SqlitePreferenceStoreTest, FloatsRoundTripBitExactLiveAndAfterReopen) {
  // One third has no short decimal form, and the smallest denormal vanishes if rounded, so any
  // detour through text or a flush to zero shows up. SQLite turns a NaN bound as a double into
  // NULL, so NaN coming back as a present float does not come for free.
  const std::vector<std::pair<std::string, float>> cases = {
      {"half", 0.5f},
      {"third", 1.0f / 3.0f},
      {"negative zero", -0.0f},
      {"max", FLT_MAX},
      {"lowest", -FLT_MAX},
      {"denormal", std::numeric_limits<float>::denorm_min()},
      {"infinity", std::numeric_limits<float>::infinity()},
      {"minus infinity", -std::numeric_limits<float>::infinity()},
      {"nan", std::numeric_limits<float>::quiet_NaN()},
  };
  // NaN is unequal to itself and has many bit patterns, so it only has to stay a NaN. Everything
  // else must match bit for bit, which also tells -0.0 from 0.0.
  auto expect_same = [](float got, float want, const std::string& key) {
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got)) << key << " read " << got;
    } else {
      EXPECT_EQ(bits(got), bits(want)) << key << " read " << got << " want " << want;
    }
  };
  {
    auto store = open_clean(path());
    for (const auto& [key, value] : cases) {
      store->set_float(key, value);
      EXPECT_EQ(store->last_error(), "") << key;
      expect_same(store->get_float(key, 12345.0f), value, key);
    }
  }
  auto store = open_clean(path());
  for (const auto& [key, value] : cases) {
    EXPECT_TRUE(store->has_key(key)) << key;
    expect_same(store->get_float(key, 12345.0f), value, key);
  }
}

TEST_F(SqlitePreferenceStoreTest, StringsRoundTripByteExactLiveAndAfterReopen) {
  // The explicit length 7 keeps the bytes after the NUL; built from a plain literal, the string
  // would end at "be". The 0xFF bytes check that values are treated as bytes and not validated as
  // UTF-8.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"plain", "Ada"},
      {"utf8", "Geisterhaus \xE2\x98\xA0 \xE5\xB9\xBD\xE9\x9C\x8A"},
      {"embedded nul", std::string("be\0fore", 7)},
      {"invalid utf8", "\xFF\xFE\x80"},
      {"multi-line", "line one\nline two\r\n"},
      {"larger than a page", std::string(100000, 'z')},
  };
  {
    auto store = open_clean(path());
    for (const auto& [key, value] : cases) {
      store->set_string(key, value);
      EXPECT_EQ(store->last_error(), "") << key;
      // A non-empty fallback is needed to tell a stored empty string from a missing key.
      EXPECT_EQ(store->get_string(key, "FALLBACK"), value) << key;
    }
    // A default view has a null data(); it is still an empty value.
    store->set_string("null view", std::string_view{});
    EXPECT_EQ(store->last_error(), "");
    EXPECT_EQ(store->get_string("null view", "FALLBACK"), "");
  }
  auto store = open_clean(path());
  for (const auto& [key, value] : cases) {
    EXPECT_TRUE(store->has_key(key)) << key;
    EXPECT_EQ(store->get_string(key, "FALLBACK"), value) << key;
  }
  EXPECT_TRUE(store->has_key("null view"));
  EXPECT_EQ(store->get_string("null view", "FALLBACK"), "");
}

TEST(SqlitePreferenceStoreMemoryTest, AbsentKeysReadFallbackOrZero) {
  auto store = SqlitePreferenceStore::open(":memory:");
  store->set_int("volume", 8);
  store->set_string("name", "Ada");
  // Near misses of the two stored keys: a shortened name, a trailing space, another case. They
  // catch lookups by prefix, with trimming or without regard to case.
  for (const std::string key : {"missing", "volum", "volume ", "VOLUME", "", "nam"}) {
    EXPECT_FALSE(store->has_key(key)) << key;
    EXPECT_EQ(store->get_int(key), 0) << key;
    EXPECT_EQ(store->get_int(key, 9), 9) << key;
    EXPECT_EQ(store->get_float(key), 0.0f) << key;
    EXPECT_EQ(store->get_float(key, 2.5f), 2.5f) << key;
    EXPECT_EQ(store->get_string(key), "") << key;
    EXPECT_EQ(store->get_string(key, "fb"), "fb") << key;
  }
}

TEST(SqlitePreferenceStoreMemoryTest, InMemoryStoresWorkAndAreIndependent) {
  std::string report = "not cleared";
  auto first = SqlitePreferenceStore::open(":memory:", &report);
  EXPECT_EQ(report, "");
  EXPECT_EQ(first->path(), ":memory:");
  auto second = SqlitePreferenceStore::open(":memory:");
  first->set_int("level", 4);
  EXPECT_EQ(first->last_error(), "");
  EXPECT_EQ(first->get_int("level"), 4);
  // Each open of the in-memory name yields its own database, so nothing leaks from one store to
  // another.
  EXPECT_FALSE(second->has_key("level"));
}

TEST_F(SqlitePreferenceStoreTest, ReadingAnotherKindGivesFallbackAndRewritesChangeKind) {
  // Run once on the live store and once after reopening, so a kind remembered only by the store
  // object would fail the second run. Each fallback differs from the stored value, which shows
  // that nothing is converted: int 7 does not read as 7.0, and text "7" is not parsed.
  auto expect_kinds = [](const SqlitePreferenceStore& s) {
    EXPECT_EQ(s.get_int("i", -1), 7);
    EXPECT_EQ(s.get_float("i", -1.0f), -1.0f);
    EXPECT_EQ(s.get_string("i", "fb"), "fb");
    EXPECT_EQ(s.get_float("f", -1.0f), 2.5f);
    EXPECT_EQ(s.get_int("f", -1), -1);
    EXPECT_EQ(s.get_string("f", "fb"), "fb");
    EXPECT_EQ(s.get_string("s", "fb"), "7");
    EXPECT_EQ(s.get_int("s", -1), -1);
    EXPECT_EQ(s.get_float("s", -1.0f), -1.0f);
    EXPECT_EQ(s.get_int("s"), 0);
    // Rewritten with another kind: only the new kind reads back.
    EXPECT_EQ(s.get_string("was int", "fb"), "now text");
    EXPECT_EQ(s.get_int("was int", -1), -1);
    EXPECT_EQ(s.get_int("was string", -1), 3);
    EXPECT_EQ(s.get_string("was string", "fb"), "fb");
    // Zero as an int and zero as a float are different values.
    EXPECT_EQ(s.get_float("zero", -1.0f), 0.0f);
    EXPECT_EQ(s.get_int("zero", -1), -1);
    for (const char* key : {"i", "f", "s", "was int", "was string", "zero"}) {
      // has_key ignores kind: a key is present even when a typed read of it gives the fallback.
      EXPECT_TRUE(s.has_key(key)) << key;
    }
  };
  {
    auto store = open_clean(path());
    store->set_int("i", 7);
    store->set_float("f", 2.5f);
    store->set_string("s", "7");
    // Each of these keys is written twice with different kinds. The second write must replace the
    // first, not add a second entry under the same key.
    store->set_int("was int", 1);
    store->set_string("was int", "now text");
    store->set_string("was string", "three");
    store->set_int("was string", 3);
    store->set_int("zero", 0);
    store->set_float("zero", 0.0f);
    EXPECT_EQ(store->last_error(), "");
    SCOPED_TRACE("live");
    expect_kinds(*store);
  }
  auto store = open_clean(path());
  SCOPED_TRACE("after reopen");
  expect_kinds(*store);
}

TEST_F(SqlitePreferenceStoreTest, KeysWithQuotesAndSqlAreStoredVerbatim) {
  // The last two keys differ only after a NUL. A key cut off there would make them one entry, and
  // reading #11 would return 12, the value written last. "%" and "_" would match other keys under
  // a LIKE comparison, and "?1" and ":name" look like bound parameters.
  const std::vector<std::string> keys = {
      "it's", "\"double\"", "'; DROP TABLE preferences; --",    "x' OR '1'='1",         "?1", ":name", "%", "_",
      "",     " padded ",   "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", std::string("a\0b", 3), "a",
  };
  auto expect_all = [&keys](const SqlitePreferenceStore& s) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(s.get_int(keys[i], -1), static_cast<int>(i)) << "key #" << i;
      // The key itself is stored as the value of a second entry, so the same awkward bytes are
      // tested on both sides.
      EXPECT_EQ(s.get_string(keys[i] + "#text", "fb"), keys[i]) << "key #" << i;
    }
    // "b" is the tail after the NUL and "it" the part before the quote; neither may exist as a key
    // of its own.
    EXPECT_FALSE(s.has_key("b"));
    EXPECT_FALSE(s.has_key("it"));
  };
  {
    auto store = open_clean(path());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // The empty key goes in as a default view, whose data() is null.
      const std::string_view key = keys[i].empty() ? std::string_view{} : std::string_view(keys[i]);
      store->set_int(key, static_cast<int>(i));
      store->set_string(keys[i] + "#text", keys[i]);
      ASSERT_EQ(store->last_error(), "") << "key #" << i;
    }
    SCOPED_TRACE("live");
    expect_all(*store);
  }
  auto store = open_clean(path());
  SCOPED_TRACE("after reopen");
  expect_all(*store);
}

// ---------------------------------------------------------------- durability

TEST_F(SqlitePreferenceStoreTest, EveryWriteIsCommittedBeforeItReturns) {
  auto store = open_clean(path());
  RawDb other(path());
  EXPECT_EQ(other.text("PRAGMA journal_mode"), "wal");
  for (int i = 0; i < 20; ++i) {
    store->set_int("key" + std::to_string(i), i);
    // Every key is new, so the row count seen from outside must grow by one per write. A write
    // held back in a batch or an open transaction would leave the count behind at once.
    ASSERT_EQ(other.integer("SELECT count(*) FROM preferences"), i + 1);
  }
}

TEST_F(SqlitePreferenceStoreTest, WritesOfAProcessThatDiesWithoutCleanupSurvive) {
  enum class Ending { kSigkill, kExitWithoutCleanup };
  for (const Ending ending : {Ending::kSigkill, Ending::kExitWithoutCleanup}) {
    const bool killed = ending == Ending::kSigkill;
    SCOPED_TRACE(killed ? "SIGKILL" : "_exit");
    const std::string file = path(killed ? "killed.sqlite" : "exited.sqlite");

    // The pipe carries one byte from child to parent, sent after the last write has returned.
    // Without it the parent could kill the child too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      // Opened after the fork, because a SQLite connection must not be carried across one.
      auto store = SqlitePreferenceStore::open(file);
      // The same key takes 101 values from 0.0 to 1.0, so after recovery the last write has to
      // win.
      for (int i = 0; i <= 100; ++i) store->set_float("volume", static_cast<float>(i) / 100.0f);
      for (int i = 0; i < 20; ++i) store->set_int("slot" + std::to_string(i), i * i);
      store->set_string("name", "Ada");
      const char ok = store->path() == file && store->last_error().empty() ? 'y' : 'n';
      if (::write(ready[1], &ok, 1) != 1) ::_exit(3);
      // _exit runs no destructors, so the store is not closed and its log is not folded into the
      // main file.
      if (!killed) ::_exit(0);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    // Blocks until the child reports. The parent has closed its own write end, so a child that
    // dies early gives end of file, 0 bytes, instead of a hang.
    const ssize_t got = ::read(ready[0], &ok, 1);
    ::close(ready[0]);
    if (killed) ::kill(pid, SIGKILL);
    int status = 0;
    // The child is reaped before the report is checked, so a failed assertion on it leaves no
    // process behind.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_EQ(got, 1);
    EXPECT_EQ(ok, 'y');
    if (killed) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The child never closed the database, so its writes are still only in
    // the WAL and must be recovered from there.
    EXPECT_TRUE(fs::exists(file + "-wal"));

    auto store = open_clean(file);
    // A store that opens cleanly here also shows that an unfinished log counts as a normal state,
    // not as damage.
    EXPECT_EQ(store->get_float("volume", -1.0f), 1.0f);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(store->get_int("slot" + std::to_string(i), -1), i * i) << i;
    EXPECT_EQ(store->get_string("name"), "Ada");
  }
}

// Checkpoints happen only when asked for (between scenes), and one cut short
// by a kill loses nothing: the child reports every committed write, then that
// a checkpoint begins, and is killed at once.
TEST_F(SqlitePreferenceStoreTest, KillDuringACheckpointLosesNoCommittedWrite) {
  // The child checkpoints every 100 writes, and the kill waits for the first checkpoint at or past
  // this count: 120 leads to a kill at 200, while 700 and 1500 are hit exactly.
  for (const int writes_before_kill : {120, 700, 1500}) {
    SCOPED_TRACE(writes_before_kill);
    const std::string file = path("checkpoint-" + std::to_string(writes_before_kill) + ".sqlite");
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(reports[0]);
      auto store = SqlitePreferenceStore::open(file);
      // Ends only by the parent's kill or an error exit. The 64 page keys are reused in turn, and
      // because 64 % 26 is 12, a key gets a different letter each time round, so the rewrite is a
      // real change.
      for (std::int32_t i = 1;; ++i) {
        // Rows large enough that a checkpoint has pages to copy.
        store->set_string("page" + std::to_string(i % 64), std::string(2000, static_cast<char>('a' + i % 26)));
        store->set_int("count", i);
        if (!store->last_error().empty()) ::_exit(3);
        // Sent after both writes of the round have returned, so a number in the pipe stands for
        // data already committed. Pipe writes this small are atomic, so the parent reads whole
        // integers.
        if (::write(reports[1], &i, sizeof i) != sizeof i) ::_exit(4);
        if (i % 100 == 0) {
          // Counts start at 1, so a negative number cannot be mistaken for one.
          const std::int32_t checkpoint_begins = -1;
          if (::write(reports[1], &checkpoint_begins, sizeof checkpoint_begins) != sizeof checkpoint_begins) ::_exit(4);
          store->checkpoint();
        }
      }
    }
    ::close(reports[1]);
    std::int32_t last_committed = 0;
    // Also stops at end of file, when the child has exited on its own; the signal check below then
    // fails and shows its exit code.
    for (std::int32_t report = 0; ::read(reports[0], &report, sizeof report) == sizeof report;) {
      if (report > 0) last_committed = report;
      if (report < 0 && last_committed >= writes_before_kill) break;
    }
    ::kill(pid, SIGKILL);
    ::close(reports[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own with " << WEXITSTATUS(status);
    ASSERT_GE(last_committed, writes_before_kill);

    auto store = open_clean(file);
    // At least, not exactly: the child may commit further writes between its last report and the
    // moment the signal lands.
    EXPECT_GE(store->get_int("count", -1), last_committed);
    // Even the shortest run makes over 64 writes, so every page key has been filled by then. A
    // short or empty value would mean a page was lost.
    for (int k = 0; k < 64; ++k) {
      EXPECT_EQ(store->get_string("page" + std::to_string(k)).size(), 2000u) << k;
    }
  }
}

TEST_F(SqlitePreferenceStoreTest, UnchangedRewritesSkipTheDatabase) {
  auto store = open_clean(path());
  RawDb other(path());

  // Run first to store the values, then repeatedly with the same ones. NaN needs care: it never
  // equals itself, so a plain == against the old value would write it again every time.
  auto write_baseline = [&store] {
    store->set_float("slider", 0.5f);
    store->set_float("zero", 0.0f);
    store->set_float("nan", std::numeric_limits<float>::quiet_NaN());
    store->set_int("level", 3);
    store->set_string("name", "Ada");
  };
  write_baseline();
  ASSERT_EQ(store->last_error(), "");

  // While another connection holds the write lock, any statement that reaches
  // the database fails (after the busy timeout); skipped writes cannot.
  other.exec("BEGIN IMMEDIATE");
  for (int frame = 0; frame < 100; ++frame) {
    write_baseline();
    // Stops at the first failure, since each further blocked write could wait out the busy
    // timeout.
    if (!store->last_error().empty()) {
      ADD_FAILURE() << "frame " << frame << ": an unchanged write went to the database: " << store->last_error();
      break;
    }
  }
  // The lock has to go before the next part, where writes are expected to get through.
  other.exec("COMMIT");

  // Moves whenever another connection commits a change.
  auto version = [&other] { return other.integer("PRAGMA data_version"); };
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // Each change looks like no change to some careless comparison: -0.0 equals 0.0, int 3 equals
  // 3.0f, and a new key holding 0 or "" equals what a missing key reads as by default.
  const std::vector<Change> changes = {
      {"float to another value", [&] { store->set_float("slider", 0.25f); }},
      {"0.0 to -0.0", [&] { store->set_float("zero", -0.0f); }},
      {"int 3 to float 3", [&] { store->set_float("level", 3.0f); }},
      {"string case", [&] { store->set_string("name", "ada"); }},
      {"new key holding 0", [&] { store->set_int("fresh", 0); }},
      {"new key holding empty string", [&] { store->set_string("blank", ""); }},
  };
  for (const Change& change : changes) {
    const long long v = version();
    change.apply();
    EXPECT_NE(version(), v) << change.what << " was not written";
  }

  store.reset();
  auto reopened = open_clean(path());
  EXPECT_EQ(reopened->get_float("slider"), 0.25f);
  // The fallback 1.0f has no sign bit, so a missing key cannot pass as -0.0.
  EXPECT_TRUE(std::signbit(reopened->get_float("zero", 1.0f)));
  EXPECT_EQ(reopened->get_float("level", -1.0f), 3.0f);
  EXPECT_EQ(reopened->get_int("level", -1), -1);
  EXPECT_EQ(reopened->get_string("name"), "ada");
  EXPECT_TRUE(reopened->has_key("fresh"));
  EXPECT_TRUE(reopened->has_key("blank"));
}

TEST_F(SqlitePreferenceStoreTest, FailedWriteKeepsCommittedValueAndReportsIt) {
  const std::string file = path();
  {
    auto store = open_clean(file);
    store->set_string("name", "old");
    store->set_int("count", 1);
  }

  // The child caps its file size so that a large write runs out of room
  // part-way, the way a full disk would.
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(out[0]);
    // Failures are gathered as text because a test expectation failing in the child would not
    // count in the parent's result.
    std::string log;
    auto store = SqlitePreferenceStore::open(file);
    store->set_int("count", 2);
    std::error_code ec;
    // The limit applies to each file separately, so it is set from the larger of the database and
    // its log. The 16384 bytes on top leave room for small writes but not for the 1 MiB value
    // below.
    const auto largest = std::max(fs::file_size(file, ec), fs::file_size(file + "-wal", ec));
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit returns an error; by default the signal would
    // kill the child.
    const rlimit limit{static_cast<rlim_t>(largest + 16384), static_cast<rlim_t>(largest + 16384)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) log += "setrlimit failed; ";

    const std::string big(1 << 20, 'x');
    store->set_string("name", big);
    if (store->last_error().empty()) log += "overwrite reported no error; ";
    // A failed write must not show through reads either. If the store took the new value before
    // the database accepted it, memory and file would disagree.
    if (store->get_string("name") != "old") log += "failed overwrite changed the read value; ";
    store->set_string("extra", big);
    if (store->last_error().empty()) log += "insert reported no error; ";
    if (store->has_key("extra")) log += "failed insert became readable; ";
    // A failed write must leave no open transaction or stale error behind: the next small one has
    // to succeed and clear last_error().
    store->set_int("count", 3);
    if (!store->last_error().empty()) log += "small write after failure: " + store->last_error() + "; ";
    if (store->get_int("count") != 3) log += "small write after failure not readable; ";
    // An empty log writes zero bytes, which is also its size, so success passes this check too.
    if (::write(out[1], log.data(), log.size()) != static_cast<ssize_t>(log.size())) ::_exit(3);
    ::_exit(0);
  }
  ::close(out[1]);
  std::string log;
  char buffer[256];
  // Reads until end of file, which arrives once the child has exited and because the parent closed
  // its own write end first.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) log.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(log, "");

  auto store = open_clean(file);
  EXPECT_EQ(store->get_string("name"), "old");
  EXPECT_FALSE(store->has_key("extra"));
  EXPECT_EQ(store->get_int("count"), 3);
}

// ---------------------------------------------------------------- bad files

TEST_F(SqlitePreferenceStoreTest, DamagedFileIsSetAsideAndReplacedByAFreshStore) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  // Each entry plants a different fault, from files that are no database at all to sound databases
  // whose content breaks the store's own rules. All must end the same way: the file renamed, a
  // fresh store in its place.
  const std::vector<Case> cases = {
      {"text file",
       [](const std::string& f) {
         std::string text;
         for (int i = 0; i < 100; ++i) text += "volume=8\nname=Ada\n";
         write_file(f, text);
       }},
      {"zero-filled file", [](const std::string& f) { write_file(f, std::string(8192, '\0')); }},
      {"truncated store",
       [](const std::string& f) {
         make_store_file(f);
         // The first 1000 bytes still hold the 100-byte SQLite header, so the file is recognisable
         // as a database but its later pages are gone.
         fs::resize_file(f, 1000);
       }},
      {"scrambled table page",
       [](const std::string& f) {
         make_store_file(f);
         // Page 1 holds the header and the schema, so with page 2 ruined the file still opens and
         // fails only when the table is read.
         scramble_page(f, 2);
       }},
      {"scrambled free page",
       [](const std::string& f) {
         // Reading every preference never touches free pages; only a full
         // check notices them, before a later write reuses one.
         make_store_file(f);
         // Shortening the long value releases its overflow storage. The temporary store closes at
         // the end of this statement, so the header read next is up to date.
         open_clean(f)->set_string("padding", "short");
         // Offset 32 of the header gives the first page of the free list, or 0 if there is none.
         // The check that follows makes sure the case really has a free page to ruin.
         const std::uint32_t first_free_trunk = header_field(read_file(f), 32, 4);
         ASSERT_GE(first_free_trunk, 2u);
         scramble_page(f, first_free_trunk);
       }},
      {"newer format version",
       [](const std::string& f) {
         make_store_file(f);
         // The temporary connection closes at the end of the statement, so the change is in the
         // main file, not in a leftover log.
         RawDb(f).exec("PRAGMA user_version = 2");
       }},
      {"same name, other columns",
       [](const std::string& f) {
         RawDb raw(f);
         // The table name and version fit the store but the columns do not, so neither of the
         // first two is enough to accept the file.
         raw.exec("CREATE TABLE preferences (key TEXT PRIMARY KEY, value); PRAGMA user_version = 1");
       }},
      {"int preference holding text",
       [](const std::string& f) {
         make_store_file(f);
         // SQLite lets the column take text, while the entry is still marked as an int, so the
         // contradiction shows only when the rows themselves are checked.
         RawDb(f).exec("UPDATE preferences SET value = 'loud' WHERE key = 'old'");
       }},
  };

  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path("case" + std::to_string(n++) + ".sqlite");
    c.make(file);
    ASSERT_TRUE(fs::exists(file));
    // With no log beside it, the main file holds everything, so its bytes alone can be compared
    // with the set-aside copy.
    ASSERT_FALSE(fs::exists(file + "-wal"));
    const std::string original = read_file(file);

    std::string report;
    {
      // No earlier copy exists for this name, so the number must be 1. The report has to name both
      // files and stay on one line.
      auto store = SqlitePreferenceStore::open(file, &report);
      EXPECT_EQ(store->path(), file);
      EXPECT_NE(report.find(file), std::string::npos) << report;
      EXPECT_NE(report.find("damaged"), std::string::npos) << report;
      EXPECT_NE(report.find(file + ".damaged-1"), std::string::npos) << report;
      EXPECT_EQ(report.find('\n'), std::string::npos) << report;
      EXPECT_FALSE(store->has_key("old"));
      store->set_int("fresh", 5);
      EXPECT_EQ(store->last_error(), "");
    }
    // Compared as a flag: printing two binary files helps nobody.
    EXPECT_TRUE(read_file(file + ".damaged-1") == original) << "set-aside copy differs from the damaged file";
    EXPECT_FALSE(fs::exists(file + ".damaged-1-shm"));
    // A second open with nothing to report shows that the replacement is a sound store and is not
    // set aside in turn.
    auto reopened = open_clean(file);
    EXPECT_EQ(reopened->get_int("fresh"), 5);
  }
}

// Only our own file may be set aside: a sound database of another program
// named by mistake is left exactly as it is.
TEST_F(SqlitePreferenceStoreTest, AnotherProgramsDatabaseIsLeftAlone) {
  // The second entry has format version 1 like the store's own files, so the version number does
  // not make a file ours. The third has no table at all, so any schema object counts as someone's
  // content.
  const struct {
    const char* what;
    const char* sql;
  } cases[] = {
      {"tables of its own", "CREATE TABLE scores (player TEXT, points INTEGER); INSERT INTO scores VALUES ('ada', 3)"},
      {"its own format version", "CREATE TABLE notes (body TEXT); PRAGMA user_version = 1"},
      {"only a view", "CREATE VIEW answer AS SELECT 42"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path("other" + std::to_string(n++) + ".sqlite");
    RawDb(file).exec(c.sql);
    const std::string original = read_file(file);
    EXPECT_TRUE(SqlitePreferenceStore::is_other_programs_database(file));

    std::string report;
    auto store = SqlitePreferenceStore::open(file, &report);
    // The fallback store reports the in-memory name as its path, which is how a caller can tell
    // that nothing will be saved.
    EXPECT_EQ(store->path(), ":memory:");
    EXPECT_EQ(report, "preferences file '" + file +
                          "' is another program's database, so it is left alone; "
                          "using an in-memory store, changes will not be saved");
    store->set_int("level", 2);
    // Closed before the comparison, so anything written on close would be caught as well.
    store.reset();
    EXPECT_TRUE(read_file(file) == original) << "the file was changed";
    for (const char* sidecar : {"-journal", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(file + sidecar)) << sidecar;
  }
  EXPECT_EQ(damaged_names(), std::vector<std::string>{});

  // Ours, empty, damaged or absent files are no other program's.
  make_store_file(path("ours.sqlite"));
  // SQLite accepts a zero-byte file as an empty database, so with nothing in it there is no owner
  // to protect.
  write_file(path("empty.sqlite"), "");
  write_file(path("text.sqlite"), "volume=8\n");
  for (const std::string& file : {path("ours.sqlite"), path("empty.sqlite"), path("text.sqlite"), path("absent.sqlite"),
                                  std::string(":memory:")}) {
    EXPECT_FALSE(SqlitePreferenceStore::is_other_programs_database(file)) << file;
  }
}

TEST_F(SqlitePreferenceStoreTest, SetAsideUsesTheFirstFreeNumber) {
  const std::string file = path();
  write_file(file + ".damaged-1", "from last week");
  write_file(file + ".damaged-3", "from last month");

  // Numbers 1 and 3 are taken. The first round finds 2 free; the second finds 1, 2 and 3 in use
  // and moves on to 4. Each round writes different text, so the copies cannot be confused.
  for (const char* expected : {".damaged-2", ".damaged-4"}) {
    write_file(file, std::string("garbage for ") + expected);
    std::string report;
    auto store = SqlitePreferenceStore::open(file, &report);
    EXPECT_NE(report.find(file + expected), std::string::npos) << report;
    EXPECT_EQ(read_file(file + expected), std::string("garbage for ") + expected);
  }
  // Earlier copies must survive: a rename onto an existing name would silently replace it.
  EXPECT_EQ(read_file(file + ".damaged-1"), "from last week");
  EXPECT_EQ(read_file(file + ".damaged-3"), "from last month");

  // Nobody to tell: still recovers.
  write_file(file, "garbage again");
  auto store = SqlitePreferenceStore::open(file, nullptr);
  EXPECT_EQ(store->path(), file);
  // The two rounds above filled 2 and 4, so 5 is the next gap.
  EXPECT_TRUE(fs::exists(file + ".damaged-5"));
}

TEST_F(SqlitePreferenceStoreTest, SetAsideCopyKeepsWritesStillInItsWal) {
  const std::string file = path();
  make_store_file(file);
  {
    // A newer build wrote to the file and was killed before checkpointing.
    RawDb raw(file);
    raw.exec("PRAGMA journal_mode = WAL");
    // Closing the last connection would normally fold the log into the main file and delete it.
    // This switch leaves it in place, just as a kill would.
    ASSERT_EQ(sqlite3_db_config(raw.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr)), SQLITE_OK);
    raw.exec("CREATE TABLE newer_feature (x); INSERT INTO newer_feature VALUES (42); PRAGMA user_version = 2");
  }
  // Confirms the setup: without a log on disk, the checks below would prove nothing about it.
  ASSERT_TRUE(fs::exists(file + "-wal"));

  std::string report;
  auto store = SqlitePreferenceStore::open(file, &report);
  EXPECT_NE(report.find("damaged"), std::string::npos) << report;
  EXPECT_FALSE(store->has_key("old"));

  // SQLite looks for a log under the database's own name plus "-wal", so the log has to be moved
  // along under the new name. The version 2 and the row 42 were written only to the log and are
  // lost if it stays behind.
  RawDb aside(file + ".damaged-1");
  EXPECT_EQ(aside.integer("PRAGMA user_version"), 2);
  EXPECT_EQ(aside.integer("SELECT x FROM newer_feature"), 42);
}

TEST_F(SqlitePreferenceStoreTest, UnusablePathFallsBackToMemoryAndTouchesNothing) {
  write_file(dir_ / "blocker", "a plain file");
  fs::create_directories(dir_ / "a directory");
  struct Case {
    const char* what;
    std::string file;
  };
  // In the first case the parent folder cannot be created, since a file has its name; in the
  // second there is no file to open. Neither is damage, so nothing may be renamed.
  const std::vector<Case> cases = {
      {"parent is a plain file", path("blocker/prefs.sqlite")},
      {"path is a directory", path("a directory")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string report;
    auto store = SqlitePreferenceStore::open(c.file, &report);
    EXPECT_EQ(store->path(), ":memory:");
    EXPECT_NE(report.find(c.file), std::string::npos) << report;
    EXPECT_NE(report.find("in-memory"), std::string::npos) << report;
    store->set_int("level", 2);
    EXPECT_EQ(store->last_error(), "");
    EXPECT_EQ(store->get_int("level"), 2);
  }
  EXPECT_EQ(read_file(dir_ / "blocker"), "a plain file");
  EXPECT_TRUE(fs::is_directory(dir_ / "a directory"));
  // Neither the blocking file nor the directory may be moved out of the way to make room for a
  // store.
  EXPECT_EQ(damaged_names(), std::vector<std::string>{});
}

TEST_F(SqlitePreferenceStoreTest, LockedFileIsNotMistakenForDamage) {
  const std::string file = path();
  make_store_file(file);
  RawDb other(file);
  // Takes the write lock without changing anything, so the file stays sound but the store cannot
  // get full use of it.
  other.exec("BEGIN IMMEDIATE");
  {
    std::string report;
    auto store = SqlitePreferenceStore::open(file, &report);
    EXPECT_EQ(store->path(), ":memory:");
    EXPECT_NE(report.find(file), std::string::npos) << report;
    EXPECT_NE(report.find("in-memory"), std::string::npos) << report;
  }
  other.exec("COMMIT");
  // Renaming a file that another process has open would split the two: the other would go on
  // writing to the set-aside copy.
  EXPECT_EQ(damaged_names(), std::vector<std::string>{});
  // Once the lock is gone, the same file opens with its old value, so the fallback was only for
  // that session.
  EXPECT_EQ(open_clean(file)->get_int("old"), 1);
}

TEST_F(SqlitePreferenceStoreTest, MissingParentDirectoriesAreCreated) {
  const std::string file = path("save/profiles/one/prefs.sqlite");
  // The temporary store closes at the end of the statement, so the last line reads the name back
  // from the file.
  open_clean(file)->set_string("name", "Ada");
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(open_clean(file)->get_string("name"), "Ada");
}

// ---------------------------------------------------------------- default path

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is copied before the change, because the pointer from getenv may become invalid
  // once the variable is set. An empty optional asks for the variable to be unset, which differs
  // from setting it to an empty string.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  // Puts back the earlier state exactly: a variable that was unset becomes unset again, not empty.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* name_;
  // Empty if the variable did not exist beforehand.
  std::optional<std::string> old_;
};

TEST(SqlitePreferenceStoreDefaultPathTest, FollowsXdgThenHomeThenWorkingDirectory) {
  struct Case {
    const char* what;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string expected;
  };
  const std::string from_home = "/home/ada/.local/share/haunted/preferences.sqlite";
  // An empty or relative XDG value is passed over in favour of HOME, and an empty HOME counts as
  // none. A trailing slash must not lead to a double one in the result.
  const std::vector<Case> cases = {
      {"xdg set", "/data/xdg", "/home/ada", "/data/xdg/haunted/preferences.sqlite"},
      {"xdg with trailing slash", "/data/xdg/", "/home/ada", "/data/xdg/haunted/preferences.sqlite"},
      {"xdg empty", "", "/home/ada", from_home},
      {"xdg relative", "relative/data", "/home/ada", from_home},
      {"xdg unset", std::nullopt, "/home/ada", from_home},
      {"home empty", std::nullopt, "", "./haunted-preferences.sqlite"},
      {"neither", std::nullopt, std::nullopt, "./haunted-preferences.sqlite"},
  };
  for (const Case& c : cases) {
    // Both variables are set in every round, so the outcome does not depend on the environment the
    // tests run in, and both are restored before the next round.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(SqlitePreferenceStore::default_path(), c.expected) << c.what;
  }
}

}  // namespace
