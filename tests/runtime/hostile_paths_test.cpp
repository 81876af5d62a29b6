// Every reader of a file named by a user — a scenario, the settings, a scene,
// the preference store — refuses what is not a regular file before it reads:
// a FIFO would block for ever, /dev/zero would fill memory, /dev/null would
// get a journal written beside it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/scenario.h"
#include "runtime/file_reader.h"
#include "runtime/scene_loader.h"
#include "runtime/settings_file.h"
#include "runtime/sqlite_preference_store.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using runtime::FileRead;

// The FIFO and the scenes folder are made for each test, because gtest builds a new fixture object
// every time. Tests add their own files and links under dir_.
class HostilePathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "scenes");
    // Nothing opens the write end, so a reader that simply opened this path would hang the test. A
    // failed assertion in SetUp keeps the test body from running.
    ASSERT_EQ(::mkfifo(fifo().c_str(), 0600), 0);
  }
  fs::path fifo() const { return dir_ / "pipe"; }
  // The temporary stream closes at the end of the statement, so the text is flushed before a
  // reader opens the path.
  void write(const fs::path& path, const std::string& text) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }

  support::ScratchDir scratch_{"hostile"};
  // Members are initialised in declaration order, so dir_ has to stay below scratch_, whose path
  // it copies.
  const fs::path dir_ = scratch_.path();
};

TEST_F(HostilePathsTest, OnlyRegularFilesWithinTheLimitAreRead) {
  write(dir_ / "small", "12345");
  // These 64 bytes equal the limit passed below and must be accepted; the 65 bytes of the next
  // file must not. Together they pin the limit as inclusive.
  write(dir_ / "exact", std::string(64, 'x'));
  write(dir_ / "over", std::string(65, 'x'));
  fs::create_symlink(dir_ / "small", dir_ / "link");
  const struct {
    const char* name;
    fs::path path;
    FileRead::Status status;
    const char* problem;
  } cases[] = {
      {"small file", dir_ / "small", FileRead::Status::ok, ""},
      {"at the limit", dir_ / "exact", FileRead::Status::ok, ""},
      {"a link to a file", dir_ / "link", FileRead::Status::ok, ""},
      {"one byte over", dir_ / "over", FileRead::Status::too_large, "is larger than 64 bytes"},
      {"missing", dir_ / "absent", FileRead::Status::missing, "does not exist"},
      {"below a file", dir_ / "small" / "x", FileRead::Status::missing, "does not exist"},
      {"a FIFO", fifo(), FileRead::Status::not_regular, "is not a regular file"},
      {"an endless device", "/dev/zero", FileRead::Status::not_regular, "is not a regular file"},
      {"a folder", dir_, FileRead::Status::not_regular, "is a folder, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit of 64 is repeated in the expected text "is larger than 64 bytes", so the two
    // change together.
    const FileRead read = runtime::read_regular_file(c.path, 64);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.problem, c.problem);
    if (read.ok()) {
      // The file is read a second time by other means, in binary, so that the text is compared
      // byte for byte.
      std::ifstream in(c.path, std::ios::binary);
      EXPECT_EQ(read.text, std::string(std::istreambuf_iterator<char>(in), {}));
    } else {
      // A refusal hands back no partial text: the 65-byte file does not yield its first 64 bytes.
      EXPECT_EQ(read.text, "");
    }
  }
}

TEST_F(HostilePathsTest, TheScenarioReaderRefusesThem) {
  for (const fs::path& path : {fifo(), fs::path("/dev/zero"), dir_}) {
    std::ostringstream out;
    std::ostringstream err;
    app::ScenarioSettings settings;
    settings.content_dir = dir_;
    // Two unusable paths still give one exit code of 2. The search for ": is " below fits both
    // wordings, "is not a regular file" and "is a folder, not a file".
    EXPECT_EQ(app::run_scenarios({path, dir_ / "absent.json"}, settings, out, err), 2);
    // Both files are reported: the first refusal does not stop the run.
    EXPECT_NE(err.str().find(path.string() + ": is "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find((dir_ / "absent.json").string() + ": does not exist"), std::string::npos) << err.str();
  }
}

TEST_F(HostilePathsTest, TheSettingsReaderRefusesThem) {
  for (const fs::path& path : {fifo(), fs::path("/dev/zero"), dir_}) {
    runtime::SettingsFile settings;
    std::string error;
    EXPECT_FALSE(settings.read(path, &error)) << path;
    // Finding the prefix at position 0 means the message starts with it. The rest is left open,
    // since a folder is worded differently.
    EXPECT_EQ(error.rfind(path.string() + ": the settings file is ", 0), 0u) << error;
  }
  runtime::SettingsFile settings;
  std::string error;
  // The value alone fills the limit and the JSON around it adds 9 bytes. The text is well formed,
  // so size is the one ground for refusing it.
  write(dir_ / "settings.json", "{\"a\": \"" + std::string(runtime::max_settings_bytes, 'x') + "\"}");
  EXPECT_FALSE(settings.read(dir_ / "settings.json", &error));
  EXPECT_NE(error.find("the settings file is larger than 1 MiB"), std::string::npos) << error;
}

TEST_F(HostilePathsTest, TheSceneLoaderRefusesThem) {
  // The loader takes a scene name and looks for scenes/<name>.json, so the FIFO and the device are
  // brought under such names by links.
  fs::create_symlink(fifo(), dir_ / "scenes" / "Pipe.json");
  fs::create_symlink("/dev/zero", dir_ / "scenes" / "Zero.json");
  fs::create_directories(dir_ / "scenes" / "Folder.json");
  const struct {
    const char* scene;
    const char* problem;
  } cases[] = {
      {"Pipe", "is not a regular file"},
      {"Zero", "is not a regular file"},
      {"Folder", "is a folder, not a file"},
      {"Absent", "no such scene file"},
  };
  for (const auto& c : cases) {
    const runtime::SceneLoadResult result = runtime::load_scene(dir_, c.scene);
    ASSERT_FALSE(result.ok()) << c.scene;
    // This must be fatal, because the next line indexes the first error.
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0].message(), (dir_ / "scenes" / c.scene).string() + ".json: " + c.problem);
  }
}

TEST_F(HostilePathsTest, ThePreferenceStoreLeavesDevicesAlone) {
  for (const std::string& path : {fifo().string(), std::string("/dev/null")}) {
    std::string report;
    const auto store = runtime::SqlitePreferenceStore::open(path, &report);
    // Opening still returns a usable store after a refusal; its path shows that it lives in
    // memory.
    EXPECT_EQ(store->path(), ":memory:") << path;
    EXPECT_EQ(report, "cannot use preferences file '" + path +
                          "' (not a regular file); using an in-memory store, changes will not be saved");
    EXPECT_FALSE(fs::exists(path + "-journal")) << path;
  }
}

}  // namespace
