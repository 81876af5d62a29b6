/*
 * Turns the world's calls into one ordered list of entries: runs of frames, inputs and
 * checkpoints. The constructor hooks the recorder to the world, and begin() fills in the start
 * state, so both come before the first scene opens. Inputs and frame ends then append entries
 * until the world closes or the recorder is destroyed, whichever is first.
 */
#include "app/run_recorder.h"

#include <ctime>

#include "app/state_hash.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace app {

std::string saved_run_name() {
  const std::time_t now = std::time(nullptr);
  char name[64];
  std::strftime(name, sizeof name, "haunted-%Y%m%d-%H%M%S.hrec", std::localtime(&now));
  return name;
}

RunRecorder::RunRecorder(runtime::World& world, const std::filesystem::path& content_dir, std::uint32_t hash_interval)
    : world_(&world) {
  recording_.start.seed = world.seed();
  recording_.start.frame_time = world.frame_time();
  recording_.start.content_hash = content_hash(content_dir);
  // An interval of 0 becomes the default, since on_frame_end() divides by it.
  recording_.start.hash_interval = hash_interval > 0 ? hash_interval : default_hash_interval;
  world.set_input_tap(this);
}

RunRecorder::~RunRecorder() {
  if (world_ != nullptr) world_->set_input_tap(nullptr);
}

void RunRecorder::begin(std::string scene) {
  if (const auto* store = dynamic_cast<const runtime::SqlitePreferenceStore*>(&world_->preferences())) {
    begin(std::move(scene), *store);
    return;
  }
  recording_.start.scene = std::move(scene);
  recording_.start.preferences.clear();
}

void RunRecorder::begin(std::string scene, const runtime::SqlitePreferenceStore& store) {
  recording_.start.scene = std::move(scene);
  recording_.start.preferences.clear();
  for (auto& [key, value] : store.entries()) {
    RecordedPreference p{key, {}};
    // Copies whichever alternative the store's value holds into the recorded one.
    std::visit([&p](const auto& v) { p.value = v; }, value);
    recording_.start.preferences.push_back(std::move(p));
  }
}

void RunRecorder::on_input(const runtime::InputRecord& record) {
  using Kind = runtime::InputRecord::Kind;
  if (record.kind == Kind::frame) {
    // Equal frames in a row share one entry: 50 frames of 0.02 with nothing between them become
    // {50, 0.02}. An input, a checkpoint or another frame time starts a new entry, which keeps the
    // order exact.
    auto* last = recording_.entries.empty() ? nullptr : std::get_if<RecordedFrames>(&recording_.entries.back());
    if (last != nullptr && last->frame_time == record.number) {
      ++last->count;
    } else {
      recording_.entries.emplace_back(RecordedFrames{1, record.number});
    }
    return;
  }
  RecordedInput in;
  in.kind = record.kind;
  in.pointer_id = record.pointer_id;
  in.position = record.position;
  in.value = static_cast<float>(record.number);
  in.held = record.held;
  in.name = std::string(record.name);
  in.touches.assign(record.touches.begin(), record.touches.end());
  recording_.entries.emplace_back(std::move(in));
}

void RunRecorder::on_frame_end() {
  ++frames_;
  if (frames_ % recording_.start.hash_interval == 0) checkpoint();
}

void RunRecorder::on_world_closing() {
  // The checkpoint must come before world_ is cleared, as checkpoint() does nothing without a
  // world.
  if (!checked_now()) checkpoint();
  world_->set_input_tap(nullptr);
  world_ = nullptr;
}

void RunRecorder::checkpoint() {
  if (world_ == nullptr) return;
  recording_.entries.emplace_back(table_.advance(frames_, hash_state(*world_)));
}

bool RunRecorder::checked_now() const {
  const auto* last = recording_.entries.empty() ? nullptr : std::get_if<Checkpoint>(&recording_.entries.back());
  // An input after the checkpoint makes this false, even within the same frame.
  return last != nullptr && last->frame == frames_;
}

const Recording& RunRecorder::recording() {
  if (!checked_now()) checkpoint();
  return recording_;
}

}  // namespace app
