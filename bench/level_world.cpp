/*
 * Builds a fresh world for one level, with its preferences in an in-memory SQLite store, so no
 * saved progress is read or changed.
 */
#include "level_world.h"

#include "app/game_components.h"
#include "platform/registry.h"
#include "runtime/sqlite_preference_store.h"

namespace bench {

std::unique_ptr<runtime::World> open_level(int level) {
  app::register_all_components();
  runtime::WorldConfig config;
  config.content_dir = HAUNTED_CONTENT_DIR;
  config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
  // Has to precede the move below, after which config no longer holds the store.
  config.preferences->set_int("CurrentLevel", level);
  auto world = std::make_unique<runtime::World>(std::move(config));
  if (!world->open_scene("GamePlay")) return nullptr;
  world->step_frames(2);
  for (auto* ui : world->find_components("UIManager")) platform::call_operation(*ui, "onCloseObjectives");
  return world;
}

}  // namespace bench
