#pragma once
// The persistent key-value store of ints, floats and strings.
//
// Contract: an absent key reads as the fallback (0 for ints). A write is
// visible to every later read at once and is committed before it returns, so
// a killed process loses no completed write.

#include <string>
#include <string_view>

namespace platform {

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual bool has_key(std::string_view key) const = 0;
  /// Reads an int; `fallback` when the key is absent or holds another type.
  virtual int get_int(std::string_view key, int fallback = 0) const = 0;
  virtual float get_float(std::string_view key, float fallback = 0.0f) const = 0;
  virtual std::string get_string(std::string_view key, std::string_view fallback = {}) const = 0;

  virtual void set_int(std::string_view key, int value) = 0;
  virtual void set_float(std::string_view key, float value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;

  /// A quiet moment (a scene change): the store may tidy its files, for
  /// instance fold a write log into the main file, so that no write has to.
  /// Never loses or undoes a committed write.
  virtual void checkpoint() {}
};

}  // namespace platform
