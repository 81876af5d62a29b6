/*
 * Wraps an inner preference store so that each set goes to the inner store first and then, as
 * tagged text, to a key-value mirror. Construction runs the other way, parsing the mirror's
 * entries back into typed values. Reads are answered by the inner store alone, so a refused mirror
 * write still leaves the new value readable for this run.
 */
#include "client/prefs/mirrored_preference_store.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace client {

namespace {

// Each entry's text is its type's letter, a colon and the value: the mirror
// keeps only text, and a reload must give back an int as an int.
bool parse_int(std::string_view text, int* out) {
  // The number must use up the whole text: "12" passes and "12x" does not.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc{} && end == text.data() + text.size();
}

bool parse_float(std::string_view text, float* out) {
  if (text.empty() || text.size() > 64) return false;
  // strtof needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  // strtof sets errno only on failure, so an old value must be cleared first.
  errno = 0;
  *out = std::strtof(copy.c_str(), &end);
  return errno == 0 && end == copy.c_str() + copy.size();
}

std::string float_text(float value) {
  char buffer[32];
  // Nine significant digits give every float back exactly.
  std::snprintf(buffer, sizeof buffer, "f:%.9g", static_cast<double>(value));
  return buffer;
}

}  // namespace

MirroredPreferenceStore::MirroredPreferenceStore(std::unique_ptr<platform::PreferenceStore> inner,
                                                 KeyValueMirror& mirror, std::string* report)
    : inner_(std::move(inner)), mirror_(mirror) {
  std::string skipped;
  // Values go straight into the inner store, not through set_int and its siblings, so loading
  // writes nothing back to the mirror.
  for (const auto& [key, text] : mirror_.entries()) {
    const std::string_view value = text.size() >= 2 && text[1] == ':' ? std::string_view(text).substr(2) : "";
    const char type = text.size() >= 2 && text[1] == ':' ? text[0] : '?';
    int i = 0;
    float f = 0;
    if (type == 'i' && parse_int(value, &i)) {
      inner_->set_int(key, i);
    } else if (type == 'f' && parse_float(value, &f)) {
      inner_->set_float(key, f);
    } else if (type == 's') {
      inner_->set_string(key, value);
    } else {
      skipped += (skipped.empty() ? "" : "\n") + std::string("preference '") + key +
                 "' skipped: its stored text is not an int, float or string entry";
    }
  }
  if (report != nullptr) *report = skipped;
}

void MirroredPreferenceStore::set_int(std::string_view key, int value) {
  inner_->set_int(key, value);
  mirror(key, "i:" + std::to_string(value));
}

void MirroredPreferenceStore::set_float(std::string_view key, float value) {
  inner_->set_float(key, value);
  mirror(key, float_text(value));
}

void MirroredPreferenceStore::set_string(std::string_view key, std::string_view value) {
  inner_->set_string(key, value);
  mirror(key, "s:" + std::string(value));
}

void MirroredPreferenceStore::mirror(std::string_view key, const std::string& text) {
  if (mirror_.write(key, text)) {
    // Only the latest write counts: a success clears the message left by an earlier failure.
    problem_.clear();
  } else {
    problem_ = "preference '" + std::string(key) + "' not saved: the browser's storage refused it";
  }
}

}  // namespace client
