// `haunted bake`: baking named scenes, finding the scenes to bake, checking
// that meshes are current, and refusing what cannot be baked.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

// A scratch content folder and the tool run on it in-process.
class BakeCommandTest : public ::testing::Test {
 protected:
  // Each test starts with a Room scene whose one object has no components. The refusal test relies
  // on that, since such a scene gives the baker nothing to work on. The folder comes first because
  // an output stream does not create missing directories.
  void SetUp() override {
    fs::create_directories(dir_ / "scenes");
    write("scenes/Room.json", R"({"format": 1, "objects": [{"name": "Probe"}]})");
  }
  void write(const std::string& name, std::string_view text) const {
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out << text;
  }
  // Keeps the output of the latest run alone, so check out_ and err_ before calling this again.
  int cli(std::vector<std::string> args) {
    support::ToolRun run = support::run_tool(std::move(args));
    out_ = std::move(run.out);
    err_ = std::move(run.err);
    return run.code;
  }

  support::ScratchDir scratch_{"bake"};
  // Initialised from scratch_, so it must stay declared after it.
  const fs::path dir_ = scratch_.path();
  std::string out_;
  std::string err_;
};

TEST_F(BakeCommandTest, BakesNamedScenesAndChecksThemAfterwards) {
  write("scenes/Yard.json", R"({"format": 1, "objects": [{"name": "Ground", "position": [0, -0.1, 0],
      "components": [{"class": "BoxCollider", "fields": {"size": [10, 0.2, 10]}}]}]})");
  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "--check", "Yard"}), 1);
  EXPECT_NE(err_.find("Yard.navmesh: missing (run: haunted bake Yard)"), std::string::npos) << err_;

  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "Yard"}), 0) << err_;
  EXPECT_NE(out_.find("Yard: "), std::string::npos) << out_;
  EXPECT_TRUE(fs::is_regular_file(dir_ / "scenes/Yard.navmesh"));
  // A bare bake and check find the scene by its mesh.
  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "--check"}), 0) << err_;
  // The whole output is compared, so Room, which has no mesh beside it, must not be listed.
  EXPECT_EQ(out_, "Yard: current\n");

  // Widening the ground from 10 to 12 changes the collider but leaves the old mesh in place, which
  // makes that mesh stale.
  write("scenes/Yard.json", R"({"format": 1, "objects": [{"name": "Ground", "position": [0, -0.1, 0],
      "components": [{"class": "BoxCollider", "fields": {"size": [12, 0.2, 10]}}]}]})");
  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "--check"}), 1);
  EXPECT_NE(err_.find("stale"), std::string::npos) << err_;
}

TEST_F(BakeCommandTest, RefusesWhatItCannotBake) {
  // A malformed name is a usage error, code 2. A well-formed name whose scene cannot be baked
  // gives 1.
  const struct {
    std::vector<std::string> scenes;
    int code;
    const char* says;
  } cases[] = {
      {{"../Room"}, 2, "'../Room' is not a scene name"},
      {{"Nowhere"}, 1, "Nowhere: "},
      {{"Room"}, 1, "Room: not baked: no static solid colliders"},  // nothing to walk on
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--content", dir_.string(), "bake"};
    args.insert(args.end(), c.scenes.begin(), c.scenes.end());
    EXPECT_EQ(cli(args), c.code) << c.says;
    EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
  }
  // A refused bake must not leave a mesh behind, or a later bare check would pick the scene up.
  EXPECT_FALSE(fs::exists(dir_ / "scenes/Room.navmesh"));
}

}  // namespace
