#pragma once
// Captions for the sounds (many phones play muted): each clip may carry a
// short line in content/captions.json, shown at the bottom of the screen for
// as long as the clip lasts, and a buzz length for the phone's vibration
// (hits). The audio director tells each clip's start; the host asks what to
// show and whether to buzz.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace client {

struct ClipCue {
  std::string caption;
  int vibrate_ms = 0;
};

class Captions {
 public:
  /// Reads the cues; false with a one-line `*error` (the file, the JSON
  /// path, the problem) when the file is bad. A missing file is no cues.
  bool load(const std::filesystem::path& file, std::string* error);
  void set_cue(std::string name, ClipCue cue) { cues_[std::move(name)] = std::move(cue); }

  /// Clip `name`, `seconds` long, began now.
  void started(std::string_view name, float seconds);
  /// Time passes (not while the game stands still).
  void advance(double seconds);
  /// The line to show now; empty when none.
  std::string_view current() const { return remaining_ > 0 ? std::string_view(*shown_) : std::string_view(); }
  /// The buzz asked for since the last call, in milliseconds (0: none); asking clears it.
  int take_vibration();

 private:
  std::map<std::string, ClipCue, std::less<>> cues_;
  const std::string* shown_ = nullptr;
  double remaining_ = 0;
  int vibration_ = 0;
};

}  // namespace client
