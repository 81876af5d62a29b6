#pragma once
// A preference store whose every write is also copied, as text, into a
// key-value mirror that outlives the program: the browser's synchronous
// storage in the web build. SQLite serves the reads and the typed values
// (the same store as the desktop's, in memory); the mirror makes them last.
// A write is in the mirror when set_* returns, so a page closed right after
// it keeps it; a file-backed store in a browser (IndexedDB) would keep it
// only once an asynchronous flush had finished.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/preference_store.h"

namespace client {

/// Text entries kept somewhere durable.
class KeyValueMirror {
 public:
  virtual ~KeyValueMirror() = default;
  virtual std::vector<std::pair<std::string, std::string>> entries() const = 0;
  /// False when the entry could not be kept (the storage is full or refused).
  virtual bool write(std::string_view key, std::string_view text) = 0;
};

class MirroredPreferenceStore final : public platform::PreferenceStore {
 public:
  /// Fills `inner` from the mirror's entries; an entry this store did not
  /// write (or a damaged one) is skipped and named in `*report`, one line each.
  MirroredPreferenceStore(std::unique_ptr<platform::PreferenceStore> inner, KeyValueMirror& mirror,
                          std::string* report = nullptr);

  bool has_key(std::string_view key) const override { return inner_->has_key(key); }
  int get_int(std::string_view key, int fallback = 0) const override { return inner_->get_int(key, fallback); }
  float get_float(std::string_view key, float fallback = 0.0f) const override {
    return inner_->get_float(key, fallback);
  }
  std::string get_string(std::string_view key, std::string_view fallback = {}) const override {
    return inner_->get_string(key, fallback);
  }
  void set_int(std::string_view key, int value) override;
  void set_float(std::string_view key, float value) override;
  void set_string(std::string_view key, std::string_view value) override;
  void checkpoint() override { inner_->checkpoint(); }

  /// The store that serves the reads (what a recording of the run starts from).
  const platform::PreferenceStore& inner() const { return *inner_; }

  /// Why the last write did not reach the mirror; empty when it did.
  const std::string& mirror_problem() const { return problem_; }

 private:
  void mirror(std::string_view key, const std::string& text);

  std::unique_ptr<platform::PreferenceStore> inner_;
  KeyValueMirror& mirror_;
  std::string problem_;
};

}  // namespace client
