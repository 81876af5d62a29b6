/*
 * Keeps a caption and a buzz length per clip name, with room for one shown line and one waiting
 * buzz. started() sets both, advance() runs the line's time down, and take_vibration() hands the
 * buzz over and clears it.
 */
#include "client/audio/captions.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace client {

namespace {

// A caption is read at a glance: a clip shorter than this keeps it up this long.
constexpr double kShortestShown = 1.5;

}  // namespace

bool Captions::load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file);
  if (!in) return true;
  const std::string where = file.string();
  // With exceptions turned off, bad JSON comes back as a discarded value.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    *error = where + ": not valid JSON";
    return false;
  }
  if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_object()) {
    *error = where + ": /clips: expected an object of clip names";
    return false;
  }
  std::map<std::string, ClipCue, std::less<>> cues;
  for (const auto& [name, entry] : doc["clips"].items()) {
    const std::string path = where + ": /clips/" + name;
    if (!entry.is_object()) {
      *error = path + ": expected an object with \"caption\"";
      return false;
    }
    ClipCue cue;
    if (const auto c = entry.find("caption"); c != entry.end()) {
      if (!c->is_string()) {
        *error = path + "/caption: expected a string";
        return false;
      }
      cue.caption = c->get<std::string>();
    }
    if (const auto v = entry.find("vibrate_ms"); v != entry.end()) {
      if (!v->is_number_integer() || v->get<int>() < 0 || v->get<int>() > 2000) {
        *error = path + "/vibrate_ms: expected whole milliseconds from 0 to 2000";
        return false;
      }
      cue.vibrate_ms = v->get<int>();
    }
    cues.emplace(name, std::move(cue));
  }
  // Cues are replaced only once the whole file has passed, so a bad entry leaves the old ones in
  // use. shown_ points into the old map's strings and must be cleared with them.
  cues_ = std::move(cues);
  shown_ = nullptr;
  remaining_ = 0;
  return true;
}

void Captions::started(std::string_view name, float seconds) {
  const auto it = cues_.find(name);
  if (it == cues_.end()) return;
  // The longest buzz wins: 40 and 120 ms before the next take give 120. It comes before the
  // caption test, so a clip without a line still buzzes.
  vibration_ = std::max(vibration_, it->second.vibrate_ms);
  if (it->second.caption.empty()) return;
  shown_ = &it->second.caption;
  remaining_ = std::max(static_cast<double>(seconds), kShortestShown);
}

void Captions::advance(double seconds) { remaining_ = std::max(0.0, remaining_ - seconds); }

int Captions::take_vibration() {
  const int ms = vibration_;
  vibration_ = 0;
  return ms;
}

}  // namespace client
