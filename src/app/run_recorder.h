#pragma once
// Records a world's run as it happens (app/recording.h): taps the world's
// input from outside (runtime/input_tap.h), counts its frames and takes a
// checkpoint of its state every so many. Costs nothing in the frame beyond
// appending what came in; a checkpoint walks every field of the scene.
//
//   RunRecorder recorder(world, content_dir);   // before the first scene opens
//   recorder.begin(scene);                            // the store as it opens
//   world.open_scene(scene); ...frames...
//   write(recorder.recording());                      // any time; ends with a checkpoint of now

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/recording.h"
#include "app/state_table.h"
#include "runtime/input_tap.h"

namespace runtime {
class SqlitePreferenceStore;
class World;
}  // namespace runtime

namespace app {

/// The name a client gives a run it saves for a player to send:
/// haunted-YYYYmmdd-HHMMSS.hrec, the local time now.
std::string saved_run_name();

class RunRecorder final : public runtime::InputTap {
 public:
  RunRecorder(runtime::World& world, const std::filesystem::path& content_dir,
              std::uint32_t hash_interval = default_hash_interval);
  ~RunRecorder();
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  /// The first scene's name and the preference store as it is now (an SQLite store's keys; none of another).
  void begin(std::string scene);
  /// The same, with the store's entries read from `store`: the SQLite store
  /// behind the world's own (a browser's store mirrors one in memory).
  void begin(std::string scene, const runtime::SqlitePreferenceStore& store);
  /// The run so far, with a checkpoint of the state now unless the last frame had one.
  const Recording& recording();
  std::uint64_t frames() const { return frames_; }

  void on_input(const runtime::InputRecord& record) override;
  void on_frame_end() override;
  void on_world_closing() override;

 private:
  void checkpoint();
  bool checked_now() const;  // the last entry is a checkpoint of this frame

  runtime::World* world_;  // null once it has closed
  Recording recording_;
  StateTable table_;
  std::uint64_t frames_ = 0;
};

}  // namespace app
