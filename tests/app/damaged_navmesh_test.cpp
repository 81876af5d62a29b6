// `haunted check` and `bake --check` on a navigation mesh whose Detour tile
// is damaged though its checksum fits: the game would crash on it, so neither
// may call it sound.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/navmesh_damage.h"
#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

TEST(DamagedNavigationMesh, CheckAndBakeCheckRefuseATileWithAPolygonTooManyInOneLine) {
  support::ScratchDir dir("damaged-navmesh");
  fs::copy(HAUNTED_CONTENT_DIR, dir.path(), fs::copy_options::recursive);
  const fs::path mesh = dir / "scenes" / "GamePlay.navmesh";
  support::add_a_polygon_keeping_the_checksum(mesh);
  const std::string says = mesh.string() + ": damaged (the tile's counts lay out";

  for (const char* command : {"check", "bake"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args{"--content", dir.path().string(), command};
    if (std::string(command) == "bake") args.push_back("--check");
    const support::ToolRun run = support::run_tool(args);
    const std::string printed = run.out + run.err;
    EXPECT_EQ(run.code, 1) << printed;
    EXPECT_NE(printed.find(says), std::string::npos) << printed;
    EXPECT_EQ(printed.find("no problems"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("GamePlay: current"), std::string::npos) << printed;
  }
}

}  // namespace
