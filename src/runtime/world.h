#pragma once
// The reference engine: owns the scene, runs the frame loop in the order of
// the engine contract, loads scenes, and provides the headless services.
// The order of one frame (step()) is written once, in docs/architecture.md
// ("The path of one frame"); step() follows it line by line.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/object_host.h"
#include "platform/routine.h"
#include "platform/scene_manager.h"
#include "platform/services.h"
#include "runtime/bullet_physics.h"
#include "runtime/headless_cursor.h"
#include "runtime/headless_device.h"
#include "runtime/input_tap.h"
#include "runtime/navigation_service.h"
#include "runtime/pointer_router.h"
#include "runtime/recording_ad_service.h"
#include "runtime/scene_loader.h"
#include "runtime/scene_order.h"
#include "runtime/services_impl.h"
#include "runtime/settings_file.h"
#include "runtime/tween_runner.h"

namespace runtime {

/// Where a background load reads and builds its scene: on a thread of its
/// own, or, where there are no threads (a browser page that is no secure
/// context has no shared memory), in the frame loop, within the frame the
/// load is due to be done. The frames a load takes and what it gives are the
/// same either way.
enum class BackgroundReading { on_a_thread, in_the_frame_loop };

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr BackgroundReading kDefaultBackgroundReading = BackgroundReading::in_the_frame_loop;
#else
inline constexpr BackgroundReading kDefaultBackgroundReading = BackgroundReading::on_a_thread;
#endif

struct WorldConfig {
  std::filesystem::path content_dir = "content";
  /// The store to use; an in-memory one when none is given.
  std::unique_ptr<platform::PreferenceStore> preferences;
  std::uint64_t seed = 1;
  double frame_time = 0.02;        // unscaled seconds per frame [Limit: > 0]
  int background_load_frames = 3;  // frames for a background load to reach 0.9
  BackgroundReading background_reading = kDefaultBackgroundReading;
  std::string application_identifier = "com.hauntedhouse.game";
  bool echo_log = false;                                   // copy log lines to stderr
  std::size_t log_capacity = MemoryLog::default_capacity;  // lines kept; older ones are dropped and counted
  SettingsFile settings;                                   // deployment settings (ad identifiers, store host)
};

/// Watches frames from outside the game: told as each frame begins and as it
/// ends, so that a benchmark can time and count the frame alone, whoever
/// drives the world (a scenario replay steps it from deep inside). Not owned.
class FrameProbe {
 public:
  virtual void frame_began() = 0;
  virtual void frame_ended() = 0;

 protected:
  ~FrameProbe() = default;
};

class World final : public platform::ObjectHost, public platform::SceneManager {
 public:
  explicit World(WorldConfig config);
  ~World() override;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Scenes ------------------------------------------------------------------
  /// Loads scene `name` and makes it current right away (outside any frame).
  /// Returns false (and logs why) when the file is refused.
  bool open_scene(std::string_view name);
  /// Makes already built scene data current right away (for fixtures).
  void open_scene(std::unique_ptr<SceneData> scene);
  void load(std::string_view scene_name) override;
  std::shared_ptr<platform::BackgroundLoad> load_in_background(std::string_view scene_name) override;
  const std::string& current_scene() const override { return scene_name_; }
  /// How many scene changes have been applied.
  std::uint64_t scene_changes() const { return scene_changes_; }
  /// The current scene's ambient light and fog (its file's "lighting").
  const platform::SceneLighting& lighting() const { return lighting_; }
  /// The running scene's navigation bake settings: its mesh is current only
  /// when baked with them.
  const NavBakeSettings& navigation_settings() const { return navigation_settings_; }

  // The frame loop ------------------------------------------------------------
  void step();
  void step_frames(std::uint64_t frames);
  /// Steps frames until `seconds` of unscaled time have passed.
  void step_seconds(double seconds);
  /// Unscaled seconds per frame [Limit: > 0]; other values are ignored.
  void set_frame_time(double seconds) {
    if (seconds > 0 && seconds <= 1e6) frame_time_ = seconds;
  }
  double frame_time() const { return frame_time_; }
  /// The seed the world's random numbers began from.
  std::uint64_t seed() const { return seed_; }
  /// Sees every frame from now on; nullptr for none.
  void set_frame_probe(FrameProbe* probe) { frame_probe_ = probe; }

  // Input -----------------------------------------------------------------------
  /// Queues a pointer down / up on the object's components for the next input step.
  void queue_pointer_down(platform::GameObject& widget, platform::PointerEvent event);
  /// With `click`, the up is followed by the widget's Button click (a press that ended on its button).
  void queue_pointer_up(platform::GameObject& widget, platform::PointerEvent event, bool click = false);
  /// Queues a click (pointer down, pointer up, then the button's click).
  void queue_click(platform::GameObject& button);
  ScriptedInput& input() { return input_; }
  /// Hears every input from outside from now on (runtime/input_tap.h); nullptr for none. Not owned.
  void set_input_tap(InputTap* tap) { input_gate_.set_tap(tap); }
  InputGate& input_gate() { return input_gate_; }
  /// Pointers by screen position through the widgets' layout.
  PointerRouter& pointers() { return pointers_; }

  // Looking around --------------------------------------------------------------
  /// The object at a slash-separated path (scene objects first, then kept ones).
  platform::GameObject* find(std::string_view path) const;
  /// Every live component of class T in scene order.
  template <class T>
  std::vector<T*> find_all() const {
    std::vector<T*> out;
    for_each_object([&](platform::GameObject& o) {
      for (const auto& c : o.components()) {
        if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && c->alive()) out.push_back(t);
      }
    });
    return out;
  }
  /// Every live component of a registered class in scene order.
  std::vector<platform::Component*> find_components(std::string_view class_name) const;
  void for_each_object(const std::function<void(platform::GameObject&)>& visit) const;
  /// The roots kept across scenes, then the scene's own: scene order, which is draw order.
  const std::vector<std::unique_ptr<platform::GameObject>>& kept_roots() const { return kept_roots_; }
  const std::vector<std::unique_ptr<platform::GameObject>>& scene_roots() const { return scene_roots_; }

  GameClock& clock() { return clock_; }
  MemoryLog& log() { return log_; }
  GlobalMixer& mixer() { return mixer_; }
  RecordingAdService& ads() { return ads_; }
  HeadlessDevice& device() { return device_; }
  HeadlessCursor& cursor() { return cursor_; }
  SettingsFile& settings() { return settings_; }
  platform::PreferenceStore& preferences() { return *preferences_; }
  platform::RoutineScheduler& routines() { return routines_; }
  NavigationService& navigation() { return navigation_; }
  BulletPhysics& physics() { return physics_; }
  const std::filesystem::path& content_dir() const { return content_dir_; }

  // ObjectHost ----------------------------------------------------------------
  void on_began_running(platform::Component& component) override;
  void on_stopped_running(platform::Component& component) override { order_.stopped_running(component); }
  void on_component_ended(platform::Component& component) override {
    order_.ended(component);
    by_class_.clear();
  }
  void on_structure_changed() override { by_class_.clear(); }
  void on_reordered() override {
    order_.invalidate();
    by_class_.clear();
  }
  void destroy_later(platform::GameObject& object) override;
  void destroy_now(platform::GameObject& object) override;
  void keep_across_scenes(platform::GameObject& object) override;
  void adopt_root(std::unique_ptr<platform::GameObject> object) override;
  std::unique_ptr<platform::GameObject> release_root(platform::GameObject& object) override;

 private:
  class Load;
  struct PointerAction {
    enum class Kind { down, up, up_click, click } kind;
    platform::Ref<platform::GameObject> target;
    platform::PointerEvent event;
  };

  void install();
  /// The scene file `name`, or nullptr after logging why it was refused.
  std::unique_ptr<SceneData> read_scene(std::string_view name);
  void replace_scene(std::unique_ptr<SceneData> scene);
  void supersede_requests(const std::string& by);
  void apply_pending_scene();
  void advance_background_load();
  void run_starts();
  void run_physics();
  void deliver_input();
  void finish_frame();

  std::filesystem::path content_dir_;
  std::uint64_t seed_;
  double frame_time_;
  int background_load_frames_;
  BackgroundReading background_reading_;

  GameClock clock_;
  MemoryLog log_;
  SeededRandom random_;
  GlobalMixer mixer_;
  InputGate input_gate_;
  ScriptedInput input_;
  std::unique_ptr<platform::PreferenceStore> preferences_;
  platform::RoutineScheduler routines_;
  HeadlessDevice device_;
  HeadlessCursor cursor_{clock_};
  SettingsFile settings_;
  RecordingAdService ads_;
  NavigationService navigation_{*this};
  BulletPhysics physics_;  // before the scene roots: their teardown reports to it
  TweenRunner tweens_;

  std::string scene_name_;
  std::uint64_t scene_changes_ = 0;
  platform::SceneLighting lighting_;
  NavBakeSettings navigation_settings_;
  PointerRouter pointers_{*this};
  std::vector<std::unique_ptr<platform::GameObject>> kept_roots_;  // survive scene changes
  std::vector<std::unique_ptr<platform::GameObject>> scene_roots_;
  std::vector<std::unique_ptr<platform::GameObject>> graveyard_;  // destroyed, freed at frame end
  std::vector<platform::Ref<platform::GameObject>> destroy_queue_;
  std::unique_ptr<SceneData> pending_scene_;
  std::string pending_scene_name_;
  std::shared_ptr<Load> background_;
  std::vector<std::future<SceneLoadResult>> abandoned_reads_;
  // find_components answers by class, kept until the tree changes: tools
  // that look for the same classes every frame (the tour) walk it once.
  mutable std::map<std::string, std::vector<platform::Component*>, std::less<>>
      by_class_;  // dropped loads whose reader may still run

  SceneOrder order_{kept_roots_, scene_roots_};  // running components by frame step, in scene order
  std::vector<platform::Ref<platform::Component>> pending_starts_;
  std::vector<platform::Ref<platform::Component>> starting_;
  std::vector<PointerAction> pointer_actions_;
  std::vector<PointerAction> delivering_;                              // the actions being delivered this frame
  std::vector<platform::Ref<platform::Component>> pointer_receivers_;  // the target's components, during delivery
  double physics_accumulator_ = 0.0;
  double physics_clock_ = 0.0;  // scaled time up to which the accumulator has been fed
  FrameProbe* frame_probe_ = nullptr;
};

}  // namespace runtime
