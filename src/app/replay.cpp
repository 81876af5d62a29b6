/*
 * Plays a recording against a freshly made world and reports whether the states agree.
 * run_replay() reads and decodes the file, and replay_recording() then takes the entries in order:
 * inputs go to the world through give(), frame entries step it, and checkpoints are compared with
 * a hash of its present state. A StateTable follows the recorded state through the checkpoints'
 * changes, so they must be applied in turn. The replay stops at the first mismatch or at an input
 * whose widget is missing.
 */
#include "app/replay.h"

#include <chrono>
#include <cstdio>
#include <ostream>

#include "app/printable.h"
#include "app/state_table.h"
#include "runtime/file_reader.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace app {

namespace {

using Kind = runtime::InputRecord::Kind;

// Gives one input to the world as it first came; false (with `why`) when
// what it points at is not there.
bool give(runtime::World& world, const RecordedInput& in, std::string& why) {
  runtime::PointerRouter& pointers = world.pointers();
  platform::GameObject* widget = nullptr;
  if (in.kind == Kind::widget_down || in.kind == Kind::widget_up || in.kind == Kind::widget_up_click ||
      in.kind == Kind::widget_click) {
    // Looked up anew by path for each input, as the objects may have changed in the frames since
    // the last one.
    widget = world.find(in.name);
    if (widget == nullptr) {
      why = "the recording's input goes to " + in_quotes(in.name) + ", which the replay does not have";
      return false;
    }
  }
  const platform::PointerEvent event{in.pointer_id, in.position};
  switch (in.kind) {
    case Kind::frame:
      break;
    case Kind::screen_size:
      pointers.set_screen_size(in.position);
      break;
    case Kind::pointer_down:
      pointers.down(in.pointer_id, in.position);
      break;
    case Kind::pointer_move:
      pointers.move(in.pointer_id, in.position);
      break;
    case Kind::pointer_up:
      pointers.up(in.pointer_id, in.position);
      break;
    case Kind::release_all:
      pointers.release_all();
      break;
    case Kind::widget_down:
      world.queue_pointer_down(*widget, event);
      break;
    case Kind::widget_up:
    case Kind::widget_up_click:
      // The two kinds differ only in the flag passed here.
      world.queue_pointer_up(*widget, event, in.kind == Kind::widget_up_click);
      break;
    case Kind::widget_click:
      world.queue_click(*widget);
      break;
    case Kind::touches:
      world.input().set_touches(in.touches);
      break;
    case Kind::mouse:
      world.input().set_mouse_position(in.position);
      break;
    case Kind::axis:
      world.input().set_axis(in.name, in.value);
      break;
    case Kind::button:
      world.input().set_button(in.name, in.held);
      break;
    case Kind::escape_release:
      world.cursor().release_escape_next_frame();
      break;
    case Kind::primary_release:
      world.cursor().release_primary_button_next_frame();
      break;
  }
  return true;
}

std::string describe(const StateDifference& d, const runtime::World& world) {
  const std::string slot = in_quotes(d.object) + " " + d.component + (d.field.empty() ? "" : "." + d.field);
  std::string line;
  switch (d.kind) {
    case StateDifference::Kind::field: {
      // The recording holds only hashes of the fields, so the message can show the replay's value
      // but not the recorded one.
      std::string value = slot_field_value(world, d.object, d.component, d.field).dump();
      // 117 bytes and three dots make 120. The cut may fall inside a UTF-8 sequence; printable()
      // is applied after it, so the bytes of a cut sequence come out as escapes.
      if (value.size() > 120) value = value.substr(0, 117) + "...";
      line = slot + " differs (the replay has " + printable(value) + ")";
      break;
    }
    case StateDifference::Kind::only_in_replay:
      line = slot + " is in the replay, not in the recording";
      break;
    case StateDifference::Kind::only_in_recording:
      line = slot + " is in the recording, not in the replay";
      break;
    case StateDifference::Kind::order:
      line = "the same objects and values in another order";
      break;
  }
  // `count` includes the difference already named: 3 gives "2 more".
  if (d.count > 1) line += " (and " + std::to_string(d.count - 1) + " more differences)";
  return line;
}

std::unique_ptr<runtime::World> fresh_world(const Recording& recording, const ReplaySettings& settings) {
  runtime::WorldConfig config;
  config.content_dir = settings.content_dir;
  config.seed = recording.start.seed;
  config.frame_time = recording.start.frame_time;
  config.settings = settings.settings;
  config.echo_log = settings.echo_log;
  auto world = std::make_unique<runtime::World>(std::move(config));
  // Stored before the caller opens the first scene, so that the scene finds the preferences as
  // they were when the recording began.
  for (const auto& p : recording.start.preferences) {
    if (const int* i = std::get_if<int>(&p.value)) world->preferences().set_int(p.key, *i);
    if (const float* f = std::get_if<float>(&p.value)) world->preferences().set_float(p.key, *f);
    if (const std::string* s = std::get_if<std::string>(&p.value)) world->preferences().set_string(p.key, *s);
  }
  return world;
}

}  // namespace

ReplayOutcome replay_recording(const Recording& recording, const ReplaySettings& settings) {
  ReplayOutcome outcome;
  // A different content folder is only noted; the replay goes ahead and the checkpoints decide.
  outcome.content_changed = content_hash(settings.content_dir) != recording.start.content_hash;
  const auto world = fresh_world(recording, settings);
  if (!world->open_scene(recording.start.scene)) {
    outcome.status = ReplayOutcome::Status::refused;
    outcome.message = "the first scene " + in_quotes(recording.start.scene) + " cannot be opened" +
                      (world->log().lines().empty() ? "" : ": " + world->log().lines().back().text);
    return outcome;
  }
  StateTable table;
  // Marks the outcome as differed and returns a copy of it, for the caller to return. The number
  // given is that of the frames stepped so far, not of the frame in which the states parted: with
  // checkpoints every 10 frames, a change in frame 13 is reported at frame 20.
  auto differ = [&](std::string what) {
    char at[64];
    std::snprintf(at, sizeof at, "frame %llu: ", static_cast<unsigned long long>(outcome.frames));
    outcome.status = ReplayOutcome::Status::differed;
    outcome.message = at + std::move(what);
    return outcome;
  };
  for (const auto& entry : recording.entries) {
    if (const auto* in = std::get_if<RecordedInput>(&entry)) {
      if (std::string why; !give(*world, *in, why)) return differ(why);
    } else if (const auto* frames = std::get_if<RecordedFrames>(&entry)) {
      world->set_frame_time(frames->frame_time);
      const auto began = std::chrono::steady_clock::now();
      for (std::uint64_t i = 0; i < frames->count; ++i) world->step();
      outcome.step_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      outcome.frames += frames->count;
    } else if (const auto* checkpoint = std::get_if<Checkpoint>(&entry)) {
      // Applied before the comparison, so that the table holds the recorded state of this very
      // frame, ready for compare() should the hashes disagree.
      table.apply(*checkpoint);
      const std::vector<SlotState> now = hash_state(*world);
      // One hash of the whole state settles the matter when all is equal; the slot-by-slot
      // comparison runs only on a mismatch.
      if (state_hash(now) != checkpoint->state) {
        const auto difference = table.compare(now);
        // The checkpoint's hash also covers the order of the slots, so it can differ when
        // compare() finds no slot that does; that is reported as a difference of order.
        return differ(
            describe(difference.value_or(StateDifference{StateDifference::Kind::order, "", "", "", 1}), *world));
      }
      ++outcome.checkpoints;
    }
  }
  return outcome;
}

std::optional<Recording> read_recording_file(const std::filesystem::path& file, std::string& problem) {
  const runtime::FileRead read = runtime::read_regular_file(file, max_recording_bytes);
  if (!read.ok()) {
    problem = printable(file.string()) + ": " + read.problem;
    return std::nullopt;
  }
  RecordingRead decoded = decode_recording(read.text);
  if (!decoded.recording) {
    problem = printable(file.string()) + ": " + decoded.problem;
    return std::nullopt;
  }
  return std::move(decoded.recording);
}

// Returns 0 when the checkpoints agreed, 1 when the replay differed and 2 when the file could not
// be read or the first scene not opened. A differing replay is a result and goes to `out`; the
// failures that give 2 go to `err`.
int run_replay(const std::filesystem::path& file, const ReplaySettings& settings, std::ostream& out,
               std::ostream& err) {
  std::string problem;
  const std::optional<Recording> recording = read_recording_file(file, problem);
  if (!recording) {
    err << "haunted: replay: " << problem << '\n';
    return 2;
  }
  const auto began = std::chrono::steady_clock::now();
  const ReplayOutcome outcome = replay_recording(*recording, settings);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const std::string label = "replay: " + printable(file.string()) + ": ";
  if (outcome.content_changed)
    out << label << "the content folder is not the one recorded with (its hash differs): states may differ\n";
  if (outcome.status == ReplayOutcome::Status::refused) {
    err << "haunted: " << label << outcome.message << '\n';
    return 2;
  }
  if (outcome.status == ReplayOutcome::Status::differed) {
    out << label << outcome.message << '\n';
    return 1;
  }
  // The steps' own cost tells one build's game from another's (a wasm build
  // against the native one) without their loading and state walks.
  char rate[128];
  // Both rates guard against division by zero, as a recording may hold no frames. 500 frames whose
  // steps took 0.25 s give 500.0 us a frame.
  std::snprintf(rate, sizeof rate, " (%.0f frames a second; the steps alone %.1f us a frame)",
                seconds > 0 ? outcome.frames / seconds : 0.0,
                outcome.frames > 0 ? outcome.step_seconds * 1e6 / static_cast<double>(outcome.frames) : 0.0);
  out << label << outcome.frames << " frames, " << outcome.checkpoints << " checkpoints equal" << rate << '\n';
  return 0;
}

}  // namespace app
