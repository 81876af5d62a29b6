// A run is a pure function of content, seed and inputs: replaying a level
// with the same seed gives the same state, frame by frame.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/game_components.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/registry.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

class Hash {
 public:
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * 1099511628211ull;
  }
  void add(const std::string& s) { add(s.data(), s.size()); }
  void add(float f) { add(&f, sizeof f); }
  void add(bool b) { add(&b, sizeof b); }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 1469598103934665603ull;
};

// Everything a player could see or hear of the world this frame.
std::uint64_t state_hash(const runtime::World& world) {
  Hash h;
  h.add(world.current_scene());
  world.for_each_object([&](platform::GameObject& o) {
    h.add(o.name());
    h.add(o.active_in_hierarchy());
    const platform::Vec3 p = o.transform().position();
    const platform::Quat r = o.transform().rotation();
    for (float f : {p.x, p.y, p.z, r.w, r.x, r.y, r.z}) h.add(f);
    if (const auto* audio = o.get_component<platform::AudioSource>()) {
      h.add(audio->last_played().name);
      h.add(static_cast<float>(audio->play_count()));
    }
    if (const auto* anim = o.get_component<platform::Animator>()) {
      for (const auto& parameter : anim->parameters) {
        h.add(parameter.flag);
        h.add(static_cast<float>(parameter.integer));
        h.add(parameter.number);
      }
    }
  });
  return h.value();
}

std::vector<std::uint64_t> play_level(int level, std::uint64_t seed) {
  app::register_all_components();
  runtime::WorldConfig config;
  config.content_dir = HAUNTED_CONTENT_DIR;
  config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
  config.preferences->set_int("CurrentLevel", level);
  config.seed = seed;
  runtime::World world(std::move(config));
  EXPECT_TRUE(world.open_scene("GamePlay"));
  std::vector<std::uint64_t> hashes;
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      world.step();
      hashes.push_back(state_hash(world));
    }
  };
  run(2);
  for (auto* ui : world.find_components("UIManager")) platform::call_operation(*ui, "onCloseObjectives");
  // Long enough for several ambient scares, each drawn at random.
  run(50 * 130);
  return hashes;
}

TEST(Determinism, ASeedReplaysTheSameStateEveryFrame) {
  const auto first = play_level(3, 11);
  const auto second = play_level(3, 11);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "frame " << i + 1;
}

TEST(Determinism, TheStateHashSeesTheRandomDraws) {
  // Without this, a hash blind to the random scares would pass the replay test trivially.
  EXPECT_NE(play_level(3, 11).back(), play_level(3, 12).back());
}

}  // namespace
