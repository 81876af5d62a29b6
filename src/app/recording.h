#pragma once
// A recorded run: how its world began (seed, frame time, first scene, the
// preference store, a hash of the content folder), every input that reached
// it from outside (runtime/input_tap.h) frame by frame, and every so many
// frames a checkpoint of its state as hashes, so that a replay can tell the
// first frame that went another way and name the object, the component and
// the field. The file format is in docs/recording.md (recording_codec.cpp).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"
#include "runtime/input_tap.h"

namespace app {

/// The file format's version; a file of another version is refused.
inline constexpr std::uint32_t recording_version = 1;
/// Checkpoints every this many frames unless told otherwise (0.2 s at 50 frames a second).
inline constexpr std::uint32_t default_hash_interval = 10;

struct RecordedPreference {
  std::string key;
  std::variant<int, float, std::string> value;
  bool operator==(const RecordedPreference&) const = default;
};

struct RecordingStart {
  std::uint64_t seed = 1;
  double frame_time = 0.02;
  std::uint64_t content_hash = 0;
  std::uint32_t hash_interval = default_hash_interval;
  std::string scene;
  std::vector<RecordedPreference> preferences;  // the store as the first scene opened
  bool operator==(const RecordingStart&) const = default;
};

/// One input from outside, as runtime::InputRecord with what it points at kept.
struct RecordedInput {
  runtime::InputRecord::Kind kind = runtime::InputRecord::Kind::mouse;
  int pointer_id = 0;
  platform::Vec2 position{0, 0};
  float value = 0;  // an axis's
  bool held = false;
  std::string name;  // an axis, a button, a widget's path
  std::vector<platform::Touch> touches;
  bool operator==(const RecordedInput&) const;
};

/// `count` frames one after another, each `frame_time` unscaled seconds long.
struct RecordedFrames {
  std::uint64_t count = 0;
  double frame_time = 0.02;
  bool operator==(const RecordedFrames&) const = default;
};

/// The state after a frame, as changes to a table of slots: a slot is one
/// component of one object (or the object's own transform and activity),
/// numbered as it first appears; its fields are kept as hashes.
struct Checkpoint {
  struct Appeared {
    std::string object;     // its path
    std::string component;  // the class, "#2" after it for a second one on the same path
    std::vector<std::string> fields;
    std::vector<std::uint32_t> hashes;  // one per field
    bool operator==(const Appeared&) const = default;
  };
  struct FieldHash {
    std::uint32_t field = 0;  // index in the slot's fields
    std::uint32_t hash = 0;
    bool operator==(const FieldHash&) const = default;
  };
  struct Changed {
    std::uint32_t slot = 0;
    std::vector<FieldHash> fields;
    bool operator==(const Changed&) const = default;
  };
  std::uint64_t frame = 0;  // the world's frame count
  std::uint64_t state = 0;  // the hash of every slot in scene order
  std::vector<Appeared> appeared;
  std::vector<Changed> changed;  // by ascending slot
  std::vector<std::uint32_t> gone;
  bool operator==(const Checkpoint&) const = default;
};

using RecordingEntry = std::variant<RecordedInput, RecordedFrames, Checkpoint>;

struct Recording {
  RecordingStart start;
  std::vector<RecordingEntry> entries;
  bool operator==(const Recording&) const = default;
};

/// The file's bytes.
std::string encode_recording(const Recording& recording);

/// Bigger files are refused before they are read: an hour of play is a few megabytes.
inline constexpr std::size_t max_recording_bytes = 256u << 20;

struct RecordingRead {
  std::optional<Recording> recording;
  std::string problem;  // "byte 12: ..." when refused
};
/// Reads a file's bytes strictly: anything but a whole, well-formed file of
/// this version is refused with where and what.
RecordingRead decode_recording(std::string_view bytes);

}  // namespace app
