#pragma once
// A runtime::World for tests: an in-memory preference store, the engine's
// builtin components registered, a scratch content folder of its own, and
// scenes opened straight from JSON text.
//
//   support::WorldFixture f;
//   f.open(R"({"format": 1, "objects": [{"name": "Door", "components": [{"class": "Text"}]}]})");
//   f.world().step();
//   auto& text = f.component<platform::Text>("Door");

#include <filesystem>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_object.h"
#include "platform/registry.h"
#include "runtime/world.h"
#include "support/scratch_dir.h"

namespace support {

class WorldFixture {
 public:
  /// `configure` may adjust the configuration before the world is built; its
  /// content_dir starts as the fixture's scratch folder.
  explicit WorldFixture(const std::function<void(runtime::WorldConfig&)>& configure = {});
  ~WorldFixture();
  WorldFixture(const WorldFixture&) = delete;
  WorldFixture& operator=(const WorldFixture&) = delete;

  runtime::World& world() { return *world_; }

  /// Builds the scene in `json` and makes it current (creation and activation
  /// steps run now; start steps in the next frame). Throws std::runtime_error
  /// with the loader's messages when the text is refused.
  void open(std::string_view json, std::string_view label = "test-scene.json");
  /// Writes <scratch folder>/scenes/<name>.json, so that World::load(name)
  /// finds it. Throws std::logic_error when `configure` chose another content folder.
  void write_scene(std::string_view name, std::string_view json);
  /// Writes a file of the scratch content folder ("animators/Door.json").
  void write_content(const std::filesystem::path& relative, std::string_view text);

  /// The object at `path`; throws std::runtime_error when there is none.
  platform::GameObject& object(std::string_view path) const;
  /// The first component of type T on the object at `path`; throws when there is none.
  template <class T>
  T& component(std::string_view path) const {
    return object(path).need_component<T>();
  }

  /// Every log line so far, in order.
  std::vector<std::string> log_lines() const;
  /// How many log lines contain `text`.
  std::size_t log_count(std::string_view text) const;

  /// Registers a test component class under `name` once per process (the
  /// registry is process-wide; registering a name twice would replace it).
  template <class T>
  static void register_class(const std::string& name, std::source_location where = std::source_location::current()) {
    if (platform::registry().find(name) == nullptr) platform::registry().add<T>(name, where);
  }

 private:
  ScratchDir scratch_{"world"};
  std::filesystem::path content_dir_;
  std::unique_ptr<runtime::World> world_;
};

/// Steps `world` until `seconds` of scaled time have passed since now. A
/// frozen clock is a test failure, not an endless loop.
void advance_scaled(runtime::World& world, double seconds);

}  // namespace support
