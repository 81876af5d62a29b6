#include "runtime/world.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "platform/colliders.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/widgets.h"
#include "runtime/sqlite_preference_store.h"

namespace runtime {

using platform::Component;
using platform::GameObject;
using platform::Ref;

class World::Load final : public platform::BackgroundLoad {
 public:
  float progress() const override { return progress_; }
  bool done() const override { return done_; }
  bool failed() const override { return failed_; }

  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
  int frames_advanced_ = 0;
  std::string name_;                      // as requested
  std::future<SceneLoadResult> reading_;  // read and built off the main thread, or deferred to the due frame
};

World::World(WorldConfig config)
    : content_dir_(std::move(config.content_dir)),
      seed_(config.seed),
      frame_time_(config.frame_time > 0 ? config.frame_time : 0.02),
      background_load_frames_(std::max(1, config.background_load_frames)),
      background_reading_(config.background_reading),
      random_(config.seed),
      preferences_(std::move(config.preferences)),
      device_(config.application_identifier),
      settings_(std::move(config.settings)),
      ads_(clock_, *this) {
  if (!preferences_) preferences_ = SqlitePreferenceStore::open(":memory:");
  log_.set_clock(&clock_);
  log_.set_echo(config.echo_log);
  log_.set_capacity(config.log_capacity);
  input_.set_gate(&input_gate_);
  cursor_.set_gate(&input_gate_);
  install();
}

World::~World() {
  if (InputTap* tap = input_gate_.tap()) tap->on_world_closing();
  for (auto& root : scene_roots_) root->tear_down();
  for (auto& root : kept_roots_) root->tear_down();
  scene_roots_.clear();
  kept_roots_.clear();
  graveyard_.clear();
  if (platform::services().routines == &routines_) platform::install_services({});
}

void World::install() {
  platform::Services s;
  s.clock = &clock_;
  s.log = &log_;
  s.random = &random_;
  s.mixer = &mixer_;
  s.preferences = preferences_.get();
  s.scenes = this;
  s.input = &input_;
  s.ads = &ads_;
  s.device = &device_;
  s.settings = &settings_;
  s.routines = &routines_;
  s.navigation = &navigation_;
  s.cursor = &cursor_;
  s.physics = &physics_;
  s.tweens = &tweens_;
  platform::install_services(s);
}

// Scenes ----------------------------------------------------------------------

std::unique_ptr<SceneData> World::read_scene(std::string_view name) {
  SceneLoadResult result = load_scene(content_dir_, name);
  if (!result.ok()) {
    for (const auto& e : result.errors) log_.write("scene load refused: " + e.message());
  }
  return std::move(result.scene);
}

bool World::open_scene(std::string_view name) {
  std::unique_ptr<SceneData> scene = read_scene(name);
  if (!scene) return false;
  replace_scene(std::move(scene));
  return true;
}

void World::open_scene(std::unique_ptr<SceneData> scene) { replace_scene(std::move(scene)); }

void World::load(std::string_view scene_name) {
  std::unique_ptr<SceneData> scene = read_scene(scene_name);
  if (!scene) return;
  supersede_requests(scene->name);
  pending_scene_ = std::move(scene);
}

std::shared_ptr<platform::BackgroundLoad> World::load_in_background(std::string_view scene_name) {
  auto load = std::make_shared<Load>();
  // What needs no reading is refused at once, as a load at once would be.
  if (auto refusal = refuse_scene_request(content_dir_, scene_name); !refusal.empty()) {
    for (const auto& e : refusal) log_.write("scene load refused: " + e.message());
    load->failed_ = true;
    load->done_ = true;
    return load;
  }
  supersede_requests(std::string(scene_name));
  load->name_ = std::string(scene_name);
  // The file is read, parsed and built into objects on a thread of its own
  // (or, without threads, by the frame that takes the result); the main
  // thread only takes the result when the load is due to be done.
  const auto policy =
      background_reading_ == BackgroundReading::on_a_thread ? std::launch::async : std::launch::deferred;
  load->reading_ = std::async(policy, [dir = content_dir_, name = load->name_] { return load_scene(dir, name); });
  background_ = load;
  return load;
}

// The last scene request wins: an earlier one that has not replaced the
// scene yet is dropped, and a background load still under way ends as
// failed, so that nothing waits on it forever and it cannot replace the
// newer scene later.
void World::supersede_requests(const std::string& by) {
  if (pending_scene_) {
    log_.write("scene change to '" + pending_scene_->name + "' dropped for '" + by + "'");
    pending_scene_.reset();
  }
  if (background_) {
    log_.write("background load of '" + background_->name_ + "' dropped for '" + by + "'");
    // Its reader may still be at work: it is left to finish, not waited for.
    // A read left to the frame loop has not begun, and never will.
    if (background_reading_ == BackgroundReading::on_a_thread)
      abandoned_reads_.push_back(std::move(background_->reading_));
    background_->failed_ = true;
    background_->done_ = true;
    background_.reset();
  }
}

namespace {
// The components of a subtree, running or not, and how many are colliders.
struct ComponentCount {
  std::size_t components = 0;
  std::size_t colliders = 0;
};
void count_components(const GameObject& object, ComponentCount& count) {
  count.components += object.components().size();
  for (const auto& c : object.components()) {
    if (dynamic_cast<const platform::Collider*>(c.get()) != nullptr) ++count.colliders;
  }
  for (std::size_t i = 0; i < object.child_count(); ++i) {
    count_components(object.child(static_cast<std::ptrdiff_t>(i)), count);
  }
}
}  // namespace

void World::replace_scene(std::unique_ptr<SceneData> scene) {
  auto old_roots = std::move(scene_roots_);
  scene_roots_.clear();
  for (auto& root : old_roots) root->tear_down();
  for (auto& root : old_roots) graveyard_.push_back(std::move(root));
  scene_name_ = scene->name;
  lighting_ = scene->lighting;
  // Before the new bodies are made: each takes the scene's pull as it is created.
  physics_.set_gravity(scene->physics.gravity);
  navigation_settings_ = scene->navigation;
  ++scene_changes_;
  // Between scenes: the store's housekeeping happens here rather than inside
  // some later write.
  preferences_->checkpoint();
  order_.invalidate();
  by_class_.clear();
  // Room for every component of the scene, running or not yet, to start and
  // (the colliders) to join the physics world: one switched on for the first
  // time in play then allocates nothing. Both start lists, as they swap.
  ComponentCount count;
  for (const auto& root : scene->roots) count_components(*root, count);
  physics_.reserve(count.colliders);
  pending_starts_.reserve(count.components);
  starting_.reserve(count.components);
  std::vector<Ref<GameObject>> roots;
  for (auto& root : scene->roots) {
    roots.emplace_back(root.get());
    scene_roots_.push_back(std::move(root));
  }
  // Creation and activation, object by object in scene order. A creation step
  // may destroy objects (a second copy of a kept object), hence the Refs.
  for (const auto& root : roots) {
    if (GameObject* o = root.get()) o->attach_to_host(this);
  }
}

void World::apply_pending_scene() {
  if (pending_scene_) replace_scene(std::move(pending_scene_));
}

void World::advance_background_load() {
  if (!abandoned_reads_.empty()) {
    std::erase_if(abandoned_reads_, [](const std::future<SceneLoadResult>& read) {
      return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
  }
  if (!background_) return;
  Load& load = *background_;
  if (load.frames_advanced_ < background_load_frames_) {
    ++load.frames_advanced_;
    // Counted in frames: 0.9f * n / n can round below 0.9f, which cost a frame.
    load.progress_ =
        load.frames_advanced_ == background_load_frames_
            ? 0.9f
            : 0.9f * static_cast<float>(load.frames_advanced_) / static_cast<float>(background_load_frames_);
    return;
  }
  // Done in this frame, as the frame count says: the reader has had the
  // frames of the progress to finish; only if it has not is it waited for,
  // so that the switch never depends on the machine's speed.
  SceneLoadResult result = load.reading_.get();
  load.done_ = true;
  background_.reset();
  if (!result.ok()) {
    for (const auto& e : result.errors) log_.write("scene load refused: " + e.message());
    load.failed_ = true;
    return;
  }
  pending_scene_ = std::move(result.scene);
}

// The frame loop ----------------------------------------------------------------

namespace {
// The probe's view of one frame: from before its first step to after its last.
class ProbedFrame {
 public:
  explicit ProbedFrame(FrameProbe* probe) : probe_(probe) {
    if (probe_ != nullptr) probe_->frame_began();
  }
  ~ProbedFrame() {
    if (probe_ != nullptr) probe_->frame_ended();
  }
  ProbedFrame(const ProbedFrame&) = delete;
  ProbedFrame& operator=(const ProbedFrame&) = delete;

 private:
  FrameProbe* probe_;
};
}  // namespace

// The steps of docs/architecture.md's "The path of one frame", in its order.
void World::step() {
  { const InputGate::Scope taped(input_gate_, {InputRecord::Kind::frame, 0, {0, 0}, frame_time_}); }
  const ProbedFrame probed(frame_probe_);
  input_gate_.set_in_frame(true);
  clock_.begin_frame(frame_time_);
  routines_.set_clock(clock_.frame_count(), clock_.time());
  apply_pending_scene();
  advance_background_load();
  run_starts();
  run_physics();
  deliver_input();
  order_.run(SceneOrder::frame, "on_frame", [](Component& c) { c.on_frame(); });
  routines_.run_due_invocations(clock_.frame_count(), clock_.time());
  routines_.resume_due(clock_.frame_count(), clock_.time());
  navigation_.update(clock_.delta_time());
  tweens_.update(clock_.delta_time());  // tweens, before the late steps
  order_.run(SceneOrder::late, "on_late_frame", [](Component& c) { c.on_late_frame(); });
  ads_.update();
  finish_frame();
  input_gate_.set_in_frame(false);
  if (InputTap* tap = input_gate_.tap()) tap->on_frame_end();
}

void World::step_frames(std::uint64_t frames) {
  for (std::uint64_t i = 0; i < frames; ++i) step();
}

void World::step_seconds(double seconds) {
  const double end = clock_.unscaled_time() + seconds - GameClock::fixed_step * 1e-6;
  while (clock_.unscaled_time() < end) step();
}

void World::run_starts() {
  starting_.swap(pending_starts_);
  pending_starts_.clear();
  for (const auto& ref : starting_) {
    if (Component* c = ref.get()) c->run_start();
  }
  starting_.clear();
}

void World::run_physics() {
  // The frame's scaled time from the double clock: the float delta_time()
  // rounds 0.02 down, and the shortfall drops a step every few frames.
  const double now = clock_.time();
  physics_accumulator_ += now - physics_clock_;
  physics_clock_ = now;
  const double step = GameClock::fixed_step;
  while (physics_accumulator_ >= step - 1e-9) {
    physics_accumulator_ -= step;
    order_.run(SceneOrder::physics, "on_physics_step", [](Component& c) { c.on_physics_step(); });
    physics_.step(static_cast<float>(step));
  }
}

void World::deliver_input() {
  if (pointer_actions_.empty()) return;
  // Both buffers keep their capacity, so a touch every frame does not
  // allocate; actions queued while these are delivered wait for the next frame.
  delivering_.clear();
  delivering_.swap(pointer_actions_);
  for (const auto& action : delivering_) {
    GameObject* target = action.target.get();
    if (target == nullptr) continue;
    auto deliver = [&](bool down) {
      // A snapshot: a handler may add or destroy components of the target.
      pointer_receivers_.clear();
      for (const auto& c : target->components()) pointer_receivers_.emplace_back(c.get());
      for (const auto& ref : pointer_receivers_) {
        Component* c = ref.get();
        if (c == nullptr || !c->runs()) continue;
        if (down) {
          platform::guarded(c, "on_pointer_down", [&] { c->on_pointer_down(action.event); });
        } else {
          platform::guarded(c, "on_pointer_up", [&] { c->on_pointer_up(action.event); });
        }
      }
    };
    const auto click = [&] {
      if (auto* button = target->get_component<platform::Button>()) {
        if (!button->click())
          log_.write("click on '" + target->path() + "' ignored: the button is not interactable or not shown");
      }
    };
    switch (action.kind) {
      case PointerAction::Kind::down:
        deliver(true);
        break;
      case PointerAction::Kind::up:
        deliver(false);
        break;
      case PointerAction::Kind::up_click:
        deliver(false);
        click();
        break;
      case PointerAction::Kind::click:
        deliver(true);
        deliver(false);
        click();
        break;
    }
  }
}

void World::finish_frame() {
  if (!destroy_queue_.empty()) {
    auto queue = std::move(destroy_queue_);
    destroy_queue_.clear();
    for (const auto& ref : queue) {
      if (GameObject* o = ref.get()) destroy_now(*o);
    }
  }
  order_.end_frame();  // nothing in the order may point at what is freed now
  graveyard_.clear();
}

// Input ---------------------------------------------------------------------------

namespace {
// The widget's path, only when the record is heard: a path is a string to build.
std::string taped_path(const InputGate& gate, const GameObject& widget) {
  return gate.hears() ? widget.path() : std::string();
}
}  // namespace

void World::queue_pointer_down(GameObject& widget, platform::PointerEvent event) {
  const std::string path = taped_path(input_gate_, widget);
  const InputGate::Scope taped(input_gate_,
                               {InputRecord::Kind::widget_down, event.pointer_id, event.position, 0.0, false, path});
  pointer_actions_.push_back({PointerAction::Kind::down, &widget, event});
}
void World::queue_pointer_up(GameObject& widget, platform::PointerEvent event, bool click) {
  const std::string path = taped_path(input_gate_, widget);
  const InputGate::Scope taped(input_gate_, {click ? InputRecord::Kind::widget_up_click : InputRecord::Kind::widget_up,
                                             event.pointer_id, event.position, 0.0, false, path});
  pointer_actions_.push_back({click ? PointerAction::Kind::up_click : PointerAction::Kind::up, &widget, event});
}
void World::queue_click(GameObject& button) {
  const std::string path = taped_path(input_gate_, button);
  const InputGate::Scope taped(input_gate_, {InputRecord::Kind::widget_click, -1, {0, 0}, 0.0, false, path});
  pointer_actions_.push_back({PointerAction::Kind::click, &button, platform::PointerEvent{-1, {0, 0}}});
}

// Looking around -------------------------------------------------------------------

namespace {
void visit_tree(GameObject& o, const std::function<void(GameObject&)>& visit) {
  if (!o.alive()) return;
  visit(o);
  for (std::size_t i = 0; i < o.child_count(); ++i) visit_tree(o.child(static_cast<std::ptrdiff_t>(i)), visit);
}
}  // namespace

void World::for_each_object(const std::function<void(GameObject&)>& visit) const {
  for (const auto& root : kept_roots_) visit_tree(*root, visit);
  for (const auto& root : scene_roots_) visit_tree(*root, visit);
}

GameObject* World::find(std::string_view path) const {
  const auto [first, rest] = platform::split_scene_path(path);
  for (const auto* roots : {&scene_roots_, &kept_roots_}) {
    for (const auto& root : *roots) {
      if (root->alive() && root->name() == first) return root->find_descendant(rest);
    }
  }
  return nullptr;
}

std::vector<Component*> World::find_components(std::string_view class_name) const {
  if (auto it = by_class_.find(class_name); it != by_class_.end()) return it->second;
  std::vector<Component*> out;
  for_each_object([&](GameObject& o) {
    for (const auto& c : o.components()) {
      if (!c->alive()) continue;
      // The registered name by reference: no copy per component.
      const platform::ClassInfo* info = c->class_info();
      if (info != nullptr ? info->name() == class_name : c->class_name() == class_name) out.push_back(c.get());
    }
  });
  by_class_.emplace(std::string(class_name), out);
  return out;
}

// ObjectHost ---------------------------------------------------------------------------

void World::on_began_running(Component& component) {
  order_.began_running(component);
  if (!component.started()) pending_starts_.emplace_back(&component);
}

void World::destroy_later(GameObject& object) { destroy_queue_.emplace_back(&object); }

void World::destroy_now(GameObject& object) {
  if (!object.alive()) return;
  object.tear_down();
  std::unique_ptr<GameObject> owned;
  if (GameObject* parent = object.parent()) {
    owned = parent->release_child(object);
  } else {
    owned = release_root(object);
  }
  if (owned) graveyard_.push_back(std::move(owned));
}

void World::keep_across_scenes(GameObject& object) {
  GameObject* root = &object;
  while (root->parent() != nullptr) root = root->parent();
  auto it = std::find_if(scene_roots_.begin(), scene_roots_.end(), [&](const auto& r) { return r.get() == root; });
  if (it == scene_roots_.end()) return;  // already kept
  kept_roots_.push_back(std::move(*it));
  scene_roots_.erase(it);
  order_.invalidate();  // kept roots come first in scene order
  by_class_.clear();
}

void World::adopt_root(std::unique_ptr<GameObject> object) {
  GameObject& ref = *object;
  scene_roots_.push_back(std::move(object));
  by_class_.clear();
  if (ref.host() != this) ref.attach_to_host(this);
}

std::unique_ptr<GameObject> World::release_root(GameObject& object) {
  for (auto* roots : {&scene_roots_, &kept_roots_}) {
    auto it = std::find_if(roots->begin(), roots->end(), [&](const auto& r) { return r.get() == &object; });
    if (it != roots->end()) {
      auto owned = std::move(*it);
      roots->erase(it);
      by_class_.clear();
      return owned;
    }
  }
  return nullptr;
}

}  // namespace runtime
