// `haunted bake`: baking named scenes, finding the scenes to bake, checking
// that meshes are current, and refusing what cannot be baked.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/special_files.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

// A scratch content folder and the tool run on it in-process.
class BakeCommandTest : public ::testing::Test {
 protected:
  // Room starts every test with one object that has no collider, so a bake of it finds nothing to
  // walk on. Tests that need a scene that bakes write Yard themselves.
  void SetUp() override {
    fs::create_directories(dir_ / "scenes");
    write("scenes/Room.json", R"({"format": 1, "objects": [{"name": "Probe"}]})");
  }
  // A second write under the same name replaces the whole file; the tests for stale meshes rely on
  // this to edit a scene after its bake.
  void write(const std::string& name, std::string_view text) const {
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out << text;
  }
  // Each call replaces out_ and err_, so they hold the output of the latest run only and must be
  // examined before the next call.
  int cli(std::vector<std::string> args) {
    support::ToolRun run = support::run_tool(std::move(args));
    out_ = std::move(run.out);
    err_ = std::move(run.err);
    return run.code;
  }

  // A slab 10 by 10 and 0.2 thick. Centred at y = -0.1, its top face lies at -0.1 + 0.2 / 2 = 0.
  static constexpr const char* kYard = R"({"format": 1, "objects": [{"name": "Ground", "position": [0, -0.1, 0],
      "components": [{"class": "BoxCollider", "fields": {"size": [10, 0.2, 10]}}]}]})";

  // Must stay declared before dir_, which is initialised from it: members are initialised in the
  // order of their declaration.
  support::ScratchDir scratch_{"bake"};
  const fs::path dir_ = scratch_.path();
  std::string out_;
  std::string err_;
};

TEST_F(BakeCommandTest, BakesNamedScenesAndChecksThemAfterwards) {
  write("scenes/Yard.json", kYard);
  // Before the first bake a check fails with 1, and its message gives the very command that the
  // next step runs.
  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "--check", "Yard"}), 1);
  EXPECT_NE(err_.find("Yard.navmesh: missing (run: haunted bake Yard)"), std::string::npos) << err_;

  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "Yard"}), 0) << err_;
  EXPECT_NE(out_.find("Yard: "), std::string::npos) << out_;
  EXPECT_TRUE(fs::is_regular_file(dir_ / "scenes/Yard.navmesh"));
  // A bare bake and check find the scene by its mesh.
  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "--check"}), 0) << err_;
  // The whole output is compared, so this also shows that Room, which has no mesh beside it, is
  // passed over when no scene is named.
  EXPECT_EQ(out_, "Yard: current\n");

  // Only the slab's width changes, from 10 to 12. The mesh file on disk is left alone and now
  // belongs to an older scene.
  write("scenes/Yard.json", R"({"format": 1, "objects": [{"name": "Ground", "position": [0, -0.1, 0],
      "components": [{"class": "BoxCollider", "fields": {"size": [12, 0.2, 10]}}]}]})");
  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "--check"}), 1);
  EXPECT_NE(err_.find("stale"), std::string::npos) << err_;
}

// The bake reads the scene's own settings: changing only them makes the mesh stale.
TEST_F(BakeCommandTest, BakesWithTheScenesNavigationSettings) {
  // Builds the same slab each time with only agentRadius differing, so a stale mesh further down
  // can have no other cause.
  const auto yard = [](const char* radius) {
    return std::string(R"({"format": 1, "navigation": {"agentRadius": )") + radius +
           R"(}, "objects": [{"name": "Ground", "position": [0, -0.1, 0],
      "components": [{"class": "BoxCollider", "fields": {"size": [10, 0.2, 10]}}]}]})";
  };
  write("scenes/Yard.json", yard("1"));
  ASSERT_EQ(cli({"--content", dir_.string(), "bake", "Yard"}), 0) << err_;
  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "--check", "Yard"}), 0) << err_;
  // The mesh baked for radius 1 is still on disk, while the scene now asks for 0.5.
  write("scenes/Yard.json", yard("0.5"));
  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "--check", "Yard"}), 1);
  EXPECT_NE(err_.find("stale"), std::string::npos) << err_;
  // Zero is an accepted radius: the scene bakes, and the new mesh then counts as current.
  write("scenes/Yard.json", yard("0"));
  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "Yard"}), 0) << err_;
  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "--check", "Yard"}), 0) << err_;
}

TEST_F(BakeCommandTest, RefusesWhatItCannotBake) {
  // Exit code 2 answers an argument that cannot be a scene name at all; 1 answers a proper name
  // whose scene is absent or has nothing to bake. The text in says need only occur somewhere in
  // the error output.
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
  // Room was refused in the last row, and the refusal must not leave an empty or partial mesh
  // behind.
  EXPECT_FALSE(fs::exists(dir_ / "scenes/Room.navmesh"));
}

// A bake replaces its own mesh file and nothing else: not what a link at
// its name leads to, not a FIFO or a folder standing there.
TEST_F(BakeCommandTest, ReplacesOnlyItsOwnRegularMeshFile) {
  write("scenes/Yard.json", kYard);
  write("outside.txt", "someone else's");
  // Lies outside the scenes folder, as the target of the last row's link.
  support::make_fifo(dir_ / "pipe");
  const fs::path mesh = dir_ / "scenes/Yard.navmesh";
  // Each row's place puts one obstacle at the mesh's path. The lambdas capture nothing, which lets
  // them convert to plain function pointers, so the paths they need are passed in.
  const struct {
    const char* name;
    void (*place)(const fs::path& mesh, const fs::path& dir);
    const char* says;
  } cases[] = {
      {"a FIFO", [](const fs::path& m, const fs::path&) { support::make_fifo(m); },
       "is a FIFO (named pipe), not a regular file"},
      {"a socket", [](const fs::path& m, const fs::path&) { support::make_socket(m); },
       "is a socket, not a regular file"},
      {"a folder", [](const fs::path& m, const fs::path&) { fs::create_directory(m); }, "is a folder"},
      {"a link to the scene",
       [](const fs::path& m, const fs::path& d) { fs::create_symlink(d / "scenes/Yard.json", m); },
       "is a symbolic link"},
      {"a link to another file", [](const fs::path& m, const fs::path& d) { fs::create_symlink(d / "outside.txt", m); },
       "is a symbolic link"},
      {"a link to a FIFO", [](const fs::path& m, const fs::path& d) { fs::create_symlink(d / "pipe", m); },
       "is a symbolic link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the obstacle of the row before. For a symbolic link this removes the link and not its
    // target, so the scene, outside.txt and the pipe are still there for later rows.
    fs::remove_all(mesh);
    c.place(mesh, dir_);
    // Taken after the obstacle is in place, so that a difference found below can come only from
    // the bake.
    const auto before = support::what_is_under(dir_);
    EXPECT_EQ(cli({"--content", dir_.string(), "bake", "Yard"}), 2) << out_;
    EXPECT_NE(err_.find("Yard: not written: '" + mesh.string() + "': " + c.says), std::string::npos) << err_;
    // The first line break must also be the last character. An empty err_ would satisfy this too,
    // but the check above has already ruled that out.
    EXPECT_EQ(err_.find('\n'), err_.size() - 1) << "one line: " << err_;
    EXPECT_EQ(support::what_is_under(dir_), before) << "something was written";
  }
}

TEST_F(BakeCommandTest, ADeviceNodeIsNeverReplaced) {
  write("scenes/Yard.json", kYard);
  const fs::path mesh = dir_ / "scenes/Yard.navmesh";
  // Skipped, not failed, where the node cannot be made, since ordinary users may not call mknod
  // for devices.
  if (!support::make_null_device(mesh)) GTEST_SKIP() << "making a device node (mknod) needs root";
  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "Yard"}), 2) << out_;
  EXPECT_NE(err_.find("is a device, not a regular file"), std::string::npos) << err_;
  // 1:3 is the null device's number on Linux: the node itself is still there, not a regular file
  // put in its place.
  EXPECT_EQ(support::what_is_at(mesh), "character device 1:3");
}

// The file a temporary might be expected at is someone else's.
TEST_F(BakeCommandTest, WritesThroughAFreshTemporary) {
  write("scenes/Yard.json", kYard);
  write("victim.txt", "must stay");
  // A bake that simply opened this name for writing would follow the link and overwrite
  // victim.txt.
  fs::create_symlink(dir_ / "victim.txt", dir_ / "scenes/Yard.navmesh.tmp");
  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "Yard"}), 0) << err_;
  EXPECT_EQ(support::what_is_at(dir_ / "victim.txt"), "regular file: must stay");
  EXPECT_EQ(cli({"--content", dir_.string(), "bake", "--check", "Yard"}), 0) << err_;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_ / "scenes")) left.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(left.begin(), left.end());
  // The full listing shows two things: the bake left no temporary of its own, and the link
  // standing at the .tmp name was not removed.
  EXPECT_EQ(left, (std::vector<std::string>{"Room.json", "Yard.json", "Yard.navmesh", "Yard.navmesh.tmp"}));
}

// A --content that is not the game's folder (a slip, a path one level off)
// is a bad command line, not a folder with nothing to bake.
TEST_F(BakeCommandTest, AContentFolderWithoutScenesIsRefused) {
  support::ScratchDir empty("bake-empty");
  // Covers bake and check, each with and without a scene name. The first entry spells out its type
  // because the loop deduces the list's element type from it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"bake"}, {"bake", "--check"}, {"bake", "Yard"}, {"bake", "--check", "Yard"}}) {
    std::vector<std::string> line = {"--content", empty.path().string()};
    line.insert(line.end(), args.begin(), args.end());
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_EQ(cli(line), 2) << out_;
    EXPECT_EQ(out_, "");
    // Compared whole, so the message must be one line and must name the scenes path that was
    // looked for, not just the content folder.
    EXPECT_EQ(err_, "haunted bake: '" + (empty.path() / "scenes").string() +
                        "': no scenes folder (is --content the game's content folder?)\n");
  }
}

}  // namespace
