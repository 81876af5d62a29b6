// The shipped navigation meshes fit their scenes: a scene edit that moves a
// floor or a wall without baking again fails here, naming the command.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/bake.h"
#include "app/game_components.h"
#include "runtime/navmesh_asset.h"

namespace {

const std::filesystem::path content_dir = HAUNTED_CONTENT_DIR;

TEST(ShippedNavigationMeshes, EveryMeshIsCurrentAndEverySceneWithAgentsHasOne) {
  app::register_all_components();
  const auto scenes = app::scenes_with_navigation(content_dir);
  EXPECT_NE(std::find(scenes.begin(), scenes.end(), "GamePlay"), scenes.end()) << "the house has no navigation mesh";
  for (const auto& scene : scenes) {
    std::string problem;
    EXPECT_TRUE(runtime::navmesh_is_current(content_dir, scene, problem)) << problem;
  }
}

}  // namespace
