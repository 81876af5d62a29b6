/*
 * Runs the command-line tool with many argument lists and checks its exit code, its output and its
 * error text. Each test starts with a scratch content directory holding one scene and three small
 * scenarios, and adds the settings, scenarios or stores it needs before calling cli() or
 * scenario(), which keep the texts of the latest run. Settings and frame time are observed through
 * CliProbe, a component in that scene whose fields the scenario steps compare. The codes expected
 * are 0 for success, 1 when a scenario or the tour fails, and 2 when an argument or an input file
 * is refused.
 */
#include "support/tool_run.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/services.h"
#include "runtime/sqlite_preference_store.h"
#include "support/scratch_dir.h"
#include "support/world_fixture.h"

namespace {

namespace fs = std::filesystem;

// Shows what the command line handed to the world.
class CliProbe : public platform::Component {
 public:
  std::string greeting;
  float elapsed = 0.0f;
  // Read once, when the component is created, so the field shows the setting in force at that
  // moment; "none" is the fallback when no greeting is set.
  void on_create() override { greeting = platform::settings().get("greeting", "none"); }
  // Sums the frame times, so after a single frame the field equals the frame time the run used.
  void on_frame() override { elapsed += platform::clock().delta_time(); }
  // Leaves a value that a later scenario can look up, which shows whether both used the same
  // store.
  void remember() { platform::preferences().set_int("Remembered", 1); }
  static void describe(platform::ClassBuilder<CliProbe>& c) {
    c.field("greeting", &CliProbe::greeting).field("elapsed", &CliProbe::elapsed);
    c.operation("remember", &CliProbe::remember);
  }
};

class CliTest : public ::testing::Test {
 protected:
  // Room.json names CliProbe, so the class has to be registered before any test opens that scene.
  // Once for the suite is enough.
  static void SetUpTestSuite() { support::WorldFixture::register_class<CliProbe>("CliProbe"); }

  // The three scenarios differ only in their step: pass.json expects the scene it opened,
  // fail.json expects another one, and bad.json is well-formed JSON with a step kind the tool does
  // not know. No settings.json is written here, so a test that depends on one writes its own.
  void SetUp() override {
    fs::create_directories(dir_ / "scenes");
    write("scenes/Room.json",
          R"({"format": 1, "objects": [{"name": "Probe", "components": [{"class": "CliProbe"}]}]})");
    write("pass.json", R"({"scene": "Room", "steps": [{"expect": {"scene": "Room"}}]})");
    write("fail.json", R"({"scene": "Room", "steps": [{"expect": {"scene": "Hall"}}]})");
    write("bad.json", R"({"scene": "Room", "steps": [{"jump": 1}]})");
  }

  void write(const std::string& name, std::string_view text) const {
    // Truncating lets a test rewrite the same file between runs, as the settings cases do. The
    // stream closes when the method returns, so the text is in the file before the tool reads it.
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Returns the exit code and replaces out_ and err_, so each run has to be checked before the
  // next one starts.
  int cli(std::vector<std::string> args) {
    support::ToolRun run = support::run_tool(std::move(args));
    out_ = std::move(run.out);
    err_ = std::move(run.err);
    return run.code;
  }
  /// Runs the scenario with the global options, against the scratch content.
  int scenario(std::vector<std::string> options, const std::vector<std::string>& files) {
    // The options go before the subcommand; a test that wants them after it calls cli() directly.
    // With ":memory:" no preference outlives its scenario.
    std::vector<std::string> args = {"--content", dir_.string(), "--prefs", ":memory:"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("scenario");
    for (const auto& f : files) args.push_back(path(f));
    return cli(args);
  }

  // Must stay declared before dir_, which is initialised from it: members are initialised in order
  // of declaration.
  support::ScratchDir scratch_{"cli"};
  const fs::path dir_ = scratch_.path();
  std::string out_;
  std::string err_;
};

TEST_F(CliTest, BadOptionsExitWithCode2AndOneLineNamingThem) {
  write("settings.json", "{}");
  // Each row pairs arguments with text the message must contain. The frame times sit around the
  // accepted range of 0.001 to 1: 0.0009 is just below it, 1.5 above it, and 1e-300 is positive
  // yet far too small. nan needs its own row because it compares false with both bounds. The
  // 20-digit seed is larger than an unsigned 64-bit number can hold.
  const struct {
    std::vector<std::string> args;
    const char* names;
  } cases[] = {
      {{"--bogus", "tour"}, "--bogus"},
      {{"--seed", "abc", "tour"}, "--seed 'abc'"},
      {{"--seed", "-1", "tour"}, "--seed '-1'"},
      {{"--seed", "99999999999999999999", "tour"}, "--seed '99999999999999999999'"},
      {{"tour", "--seed"}, "--seed"},
      {{"--frame-time", "0", "tour"}, "--frame-time '0'"},
      {{"--frame-time", "1.5", "tour"}, "--frame-time '1.5'"},
      {{"--frame-time", "x", "tour"}, "--frame-time 'x'"},
      {{"--frame-time", "nan", "tour"}, "--frame-time 'nan'"},
      {{"--frame-time", "1e-300", "tour"}, "--frame-time '1e-300': expected seconds from 0.001 to 1"},
      {{"--frame-time", "0.0009", "tour"}, "--frame-time '0.0009'"},
      {{"--setting", "novalue", "tour"}, "--setting: expected KEY=VALUE, found no '='"},
      {{"--setting", "=v", "tour"}, "--setting '=...': expected KEY=VALUE, the key is empty"},
      {{"--content", "/nonexistent/haunted-content", "tour"}, "--content"},
      {{"scenario", "/nonexistent/haunted.json"}, "/nonexistent/haunted.json"},
      {{"scenario"}, "FILE"},
      {{}, "subcommand"},
      {{"tour", "extra"}, "unexpected arguments: 1 value (not shown)"},
      {{"--bogus=1", "tour"}, "unexpected arguments: --bogus=..."},
      {{"scenario", "PASS", "--frame-time", "-2"}, "--frame-time '-2'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--prefs", ":memory:"};
    // A row that starts with --content brings its own directory; the others get the scratch one.
    // The empty row is tested first because it has no element 0 to look at.
    if (c.args.empty() || c.args[0] != "--content") args.insert(args.end(), {"--content", dir_.string()});
    // PASS stands for the path of pass.json, a scenario that succeeds by itself, so the option
    // after it must be what causes the refusal.
    for (const auto& a : c.args) args.push_back(a == "PASS" ? path("pass.json") : a);
    SCOPED_TRACE(c.names);
    EXPECT_EQ(cli(args), 2);
    EXPECT_EQ(out_, "") << "nothing ran";
    EXPECT_NE(err_.find(c.names), std::string::npos) << err_;
    // The first line break must be the last character. On an empty text both sides would be npos
    // and agree, but the search above has failed by then.
    EXPECT_EQ(err_.find('\n'), err_.size() - 1) << "one line: " << err_;
  }
}

// Whatever the subcommand, a bad global option is refused before anything
// runs: a check or a bake that ignored --seed nan would pass a typo.
TEST_F(CliTest, EverySubcommandRefusesABadGlobalOptionTheSameWay) {
  write("settings.json", "{}");
  write("slip.json", "{}");
  // Each of the 8 commands runs with each of the 4 bad options, 32 runs in all. The commands are
  // valid in form, which leaves the option as the reason for code 2.
  const std::vector<std::vector<std::string>> commands = {{"scenario", path("pass.json")},
                                                          {"trace", path("pass.json"), "-o", path("out.svg")},
                                                          {"tour"},
                                                          {"bake"},
                                                          {"bake", "--check"},
                                                          {"check"},
                                                          {"classes"},
                                                          {"classes", "--markdown", "CliProbe"}};
  const struct {
    std::vector<std::string> option;
    const char* names;
  } options[] = {
      {{"--seed", "nan"}, "--seed 'nan': expected a whole number"},
      {{"--frame-time", "abc"}, "--frame-time 'abc': expected seconds"},
      {{"--setting", "novalue"}, "--setting: expected KEY=VALUE"},
      {{"--prefs", path("slip.json")}, "not a preference store"},
  };
  for (const auto& command : commands) {
    for (const auto& o : options) {
      std::vector<std::string> args = {"--content", dir_.string()};
      args.insert(args.end(), o.option.begin(), o.option.end());
      args.insert(args.end(), command.begin(), command.end());
      SCOPED_TRACE(testing::PrintToString(args));
      EXPECT_EQ(cli(args), 2);
      EXPECT_EQ(out_, "") << "nothing ran";
      EXPECT_NE(err_.find(o.names), std::string::npos) << err_;
      EXPECT_EQ(err_.find('\n'), err_.size() - 1) << "one line: " << err_;
    }
  }
  // Checked after all the runs: a trace that got as far as its work would have left the first
  // file, and a bake the second.
  EXPECT_FALSE(fs::exists(path("out.svg")));
  EXPECT_FALSE(fs::exists(dir_ / "scenes/Room.navmesh"));
}

// An echoed value shows its control characters as escapes: raw, an escape
// sequence would recolour or rewrite the terminal and a newline would split
// the one-line message.
TEST_F(CliTest, EchoedValuesShowTheirControlCharactersAsEscapes) {
  write("settings.json", "{}");
  // Holds an escape, a line break, a delete and the bytes c2 9b, which are UTF-8 for the control
  // character U+009B. In the message each of those two bytes is expected as an escape of its own.
  const std::string odd = "X\x1b[31m\nY\x7f\xc2\x9b";
  const std::string shown = "X\\x1b[31m\\nY\\x7f\\xc2\\x9b";
  // Gives the --prefs row something that exists but is a directory, and the trace row an existing
  // parent whose sub directory is missing.
  fs::create_directory(dir_ / odd);
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"classes", odd}, "unknown class '" + shown + "'"},
      {{"--seed", odd, "check"}, "--seed '" + shown + "'"},
      {{"--frame-time", odd, "bake"}, "--frame-time '" + shown + "'"},
      {{"--prefs", path(odd), "scenario", path("pass.json")}, "--prefs '" + path(shown) + "': not a regular file"},
      {{"scenario", "/nonexistent/" + odd}, "/nonexistent/" + shown},
      {{"bake", odd}, "'" + shown + "' is not a scene name"},
      {{"trace", path("pass.json"), "-o", path(odd + "/sub/out.svg")}, path(shown + "/sub")},
      {{"--content", "/nonexistent/" + odd, "check"}, "/nonexistent/" + shown},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--content", dir_.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.says);
    EXPECT_EQ(cli(args), 2) << out_;
    EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
    // Stops here on an empty text, because end() - 1 and back() below need at least one character.
    ASSERT_FALSE(err_.empty());
    // Leaves out the final line break. The cast matters where char is signed: a byte such as 0xc2
    // would be negative and count as below 0x20.
    EXPECT_TRUE(std::none_of(err_.begin(), err_.end() - 1, [](char ch) {
      return static_cast<unsigned char>(ch) < 0x20 || ch == '\x7f';
    })) << err_;
    EXPECT_EQ(err_.back(), '\n');
  }
}

TEST_F(CliTest, ABadSettingsFileIsABadValue) {
  // Valid JSON, but a number where the setting needs text. The message has to name both the file
  // and the key.
  write("settings.json", R"({"greeting": 3})");
  EXPECT_EQ(scenario({}, {"pass.json"}), 2);
  EXPECT_NE(err_.find("settings.json"), std::string::npos) << err_;
  EXPECT_NE(err_.find("/greeting"), std::string::npos) << err_;
}

// A setting's value may be the app signature: no error message shows it.
TEST_F(CliTest, ErrorsNeverEchoASettingsValue) {
  // Repeats one group of six characters, and the checks search for that group. Any 11 characters
  // in a row contain it whole, so a shortened echo is found too.
  const std::string secret = "5ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7";
  // The rows put the value where a parser might quote it: in an option without a key, in broken
  // JSON, and in arguments it cannot place. names is what the message may say instead, such as the
  // option's name or a count of values.
  const struct {
    const char* name;
    const char* file;  // settings.json
    std::vector<std::string> options;
    const char* names;
  } cases[] = {
      {"a value without its key", "{}", {"--setting", "=" + secret}, "--setting '=...'"},
      {"an unterminated string in the file",
       "{\"ads.chartboost.android.app_signature\": \"5ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7\n}",
       {},
       "settings.json"},
      {"a bare value in the file",
       "{\"ads.chartboost.android.app_signature\": 5ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7}",
       {},
       "settings.json"},
      {"a colon typed for '='", "{}", {"--setting", "ads.key:" + secret}, "--setting: expected KEY=VALUE"},
      {"a misspelt option before KEY=VALUE",
       "{}",
       {"--settings", "ads.key=" + secret},
       "unexpected arguments: --settings and 1 value (not shown)"},
      {"a misspelt option with its value", "{}", {"--settin=ads.key=" + secret}, "unexpected arguments: --settin=..."},
      {"a value where the subcommand belongs", "{}", {"ads.key=" + secret}, "unexpected arguments: 1 value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("settings.json", c.file);
    EXPECT_EQ(scenario(c.options, {"pass.json"}), 2);
    EXPECT_NE(err_.find(c.names), std::string::npos) << err_;
    EXPECT_EQ(err_.find("5ec7e7"), std::string::npos) << err_;
    EXPECT_EQ(out_.find("5ec7e7"), std::string::npos) << out_;
  }
  // After the subcommand, a misspelt option leaves its value to be taken for a file name.
  write("settings.json", "{}");
  // Only the exit code and the absence of the value are checked here, not the wording. The third
  // pair spells the option correctly but has a colon for the equals sign.
  for (const std::vector<std::string>& after : {std::vector<std::string>{"--settings", "ads.key=" + secret},
                                                std::vector<std::string>{"--settings", "ads.key:" + secret},
                                                std::vector<std::string>{"--setting", "ads.key:" + secret}}) {
    std::vector<std::string> args = {"--content", dir_.string(), "--prefs", ":memory:", "scenario", path("pass.json")};
    args.insert(args.end(), after.begin(), after.end());
    SCOPED_TRACE(after[1]);
    EXPECT_EQ(cli(args), 2);
    EXPECT_EQ(err_.find("5ec7e7"), std::string::npos) << err_;
  }
}

TEST_F(CliTest, ScenarioExitCodes) {
  EXPECT_EQ(scenario({}, {"pass.json"}), 0) << out_ << err_;
  EXPECT_NE(out_.find("pass.json: 1 passed, 0 failed"), std::string::npos) << out_;
  EXPECT_EQ(scenario({}, {"pass.json", "fail.json"}), 1);
  EXPECT_NE(out_.find("fail.json: step 0 (expect scene): expected \"Hall\", got \"Room\""), std::string::npos) << out_;
  // A file that cannot be used outranks a failed expectation: fail.json alone would give 1, but
  // with bad.json the run ends with 2.
  EXPECT_EQ(scenario({}, {"fail.json", "bad.json"}), 2);
  EXPECT_NE(err_.find("bad.json:1: /steps/0: a step needs one of"), std::string::npos) << err_;
}

TEST_F(CliTest, SettingsFileIsReadAndSettingOptionsOverrideIt) {
  write("settings.json", R"({"greeting": "from the file"})");
  write("greets.json", R"({"scene": "Room", "steps": [
    {"expect": {"field": {"component": "CliProbe", "name": "greeting"}, "is": "from the file"}}]})");
  EXPECT_EQ(scenario({}, {"greets.json"}), 0) << out_ << err_;
  // greets.json expects the file's text, so failing with 1 is the wanted result: the "got" part of
  // the report then shows which value won.
  EXPECT_EQ(scenario({"--setting", "greeting=from the line"}, {"greets.json"}), 1);
  EXPECT_NE(out_.find("got \"from the line\""), std::string::npos) << out_;
  // The last of several wins, also after the subcommand; a value may hold '=', ',' and spaces.
  EXPECT_EQ(scenario({"--setting", "greeting=a", "--setting", "greeting=b=c, d"}, {"greets.json"}), 1) << err_;
  EXPECT_NE(out_.find("got \"b=c, d\""), std::string::npos) << out_;
  // The earlier greeting=a would beat the settings file and fail the scenario, so 0 shows that the
  // option after the subcommand replaced it.
  EXPECT_EQ(cli({"--content", dir_.string(), "--prefs", ":memory:", "--setting", "greeting=a", "scenario",
                 path("greets.json"), "--setting", "greeting=from the file"}),
            0)
      << out_ << err_;
}

TEST_F(CliTest, GlobalOptionsMayFollowTheSubcommand) {
  write("timed.json", R"({"scene": "Room", "frame_time": 0.1, "steps": [{"frames": 1},
    {"expect": {"field": {"component": "CliProbe", "name": "elapsed"}, "near": 0.05, "tolerance": 1e-6}}]})");
  // One frame at 0.1 leaves elapsed at 0.1, outside 0.05 plus or minus 1e-6. The next run passes
  // only if --frame-time takes precedence over the scenario's frame_time.
  EXPECT_EQ(scenario({}, {"timed.json"}), 1) << "the file's frame time is 0.1";
  EXPECT_EQ(
      cli({"--content", dir_.string(), "--prefs", ":memory:", "scenario", path("timed.json"), "--frame-time", "0.05"}),
      0)
      << out_ << err_;
}

TEST_F(CliTest, APreferencesFileCarriesOverFromOneScenarioToTheNext) {
  write("remember.json",
        R"({"scene": "Room", "steps": [{"call": {"component": "CliProbe", "operation": "remember"}}]})");
  write("recall.json", R"({"scene": "Room", "steps": [
    {"expect": {"preference": {"key": "Remembered", "type": "int"}, "is": 1}}]})");
  // recall.json fails because the value remember.json set is gone. With the file store below, the
  // same two scenarios in the same order pass.
  EXPECT_EQ(scenario({}, {"remember.json", "recall.json"}), 1) << "in memory, each scenario starts empty";
  EXPECT_EQ(cli({"--content", dir_.string(), "--prefs", path("prefs.sqlite"), "scenario", path("remember.json"),
                 path("recall.json")}),
            0)
      << out_ << err_;
}

TEST_F(CliTest, APrefsPathThatIsNoStoreIsRefusedAndLeftAlone) {
  // A valid scenario, as if its path had been given to --prefs by mistake. The text is kept to
  // compare with the file after the runs.
  const std::string text = R"({"scene": "Room", "steps": [{"expect": {"scene": "Room"}}]})";
  write("slip.json", text);
  for (const char* where : {"before", "after"}) {
    SCOPED_TRACE(where);
    const std::vector<std::string> args =
        std::string(where) == "before" ? std::vector<std::string>{"--content",       dir_.string(), "--prefs",
                                                                  path("slip.json"), "scenario",    path("pass.json")}
                                       : std::vector<std::string>{"--content",       dir_.string(), "scenario",
                                                                  path("pass.json"), "--prefs",     path("slip.json")};
    EXPECT_EQ(cli(args), 2);
    EXPECT_NE(err_.find("--prefs '" + path("slip.json") + "': not a preference store"), std::string::npos) << err_;
    EXPECT_EQ(out_, "") << "nothing ran";
  }
  EXPECT_EQ(cli({"--content", dir_.string(), "--prefs", path("slip.json"), "tour"}), 2);
  std::ifstream in(path("slip.json"), std::ios::binary);
  // Stream buffer iterators read the bytes as they are, without skipping white space, so any
  // change to the file shows.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  EXPECT_FALSE(fs::exists(path("slip.json") + ".damaged-1"));

  // A store file of an earlier run, and an empty file, are used as before.
  write("empty.sqlite", "");
  // SQLite takes a file of zero bytes as an empty database. The second run then opens whatever the
  // first one left there.
  EXPECT_EQ(cli({"--content", dir_.string(), "--prefs", path("empty.sqlite"), "scenario", path("pass.json")}), 0)
      << err_;
  EXPECT_EQ(cli({"--content", dir_.string(), "--prefs", path("empty.sqlite"), "scenario", path("pass.json")}), 0)
      << err_;
  EXPECT_EQ(err_, "");
}

TEST_F(CliTest, AnotherProgramsDatabaseAsPrefsIsRefusedAndLeftAlone) {
  {
    // The block ends the store's life before the tool opens the same file near the end of the
    // test.
    auto store = runtime::SqlitePreferenceStore::open(path("mine.sqlite"));
    store->set_int("x", 1);
  }
  // Another program's database: a table that is not ours.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path("other.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE scores (points INTEGER); INSERT INTO scores VALUES (3)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  // Closed before the bytes are read, so the copy in before is of a finished file that no
  // connection still holds.
  sqlite3_close(db);
  std::ifstream in(path("other.sqlite"), std::ios::binary);
  const std::string before(std::istreambuf_iterator<char>(in), {});

  // This file is a sound SQLite database, so the tool has to look at its tables to tell that it is
  // not a preference store.
  EXPECT_EQ(cli({"--content", dir_.string(), "--prefs", path("other.sqlite"), "scenario", path("pass.json")}), 2);
  EXPECT_EQ(err_, "haunted: --prefs '" + path("other.sqlite") +
                      "': another program's database, not a preference store, so it is left alone\n");
  EXPECT_EQ(out_, "");
  std::ifstream again(path("other.sqlite"), std::ios::binary);
  // Compares inside EXPECT_TRUE so that a failure prints the short message and not two binary
  // files.
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(again), {}) == before) << "the file was changed";
  EXPECT_FALSE(fs::exists(path("other.sqlite") + ".damaged-1"));
  // Our own store is still used.
  EXPECT_EQ(cli({"--content", dir_.string(), "--prefs", path("mine.sqlite"), "scenario", path("pass.json")}), 0)
      << err_;
}

TEST_F(CliTest, APrefsPathThatIsNoRegularFileIsRefused) {
  // Opening a pipe for reading normally waits for a writer, and none comes here. The tool has to
  // look at the kind of file before opening it, or this test would hang.
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  for (const std::string& prefs : {std::string("/dev/null"), path("pipe"), dir_.string()}) {
    SCOPED_TRACE(prefs);
    EXPECT_EQ(cli({"--content", dir_.string(), "--prefs", prefs, "scenario", path("pass.json")}), 2);
    EXPECT_EQ(err_, "haunted: --prefs '" + prefs + "': not a regular file, so it is left alone\n");
    EXPECT_EQ(out_, "") << "nothing ran";
  }
}

TEST_F(CliTest, HelpExitsWith0) {
  EXPECT_EQ(cli({"--help"}), 0);
  EXPECT_NE(out_.find("scenario"), std::string::npos);
  EXPECT_NE(out_.find("tour"), std::string::npos);
}

TEST_F(CliTest, TheTourEndsWith1WhenTheSplashSceneIsMissing) {
  // The scratch content has only the scene Room. The tour therefore starts and reports the missing
  // scene on its normal output, with 1 and not the 2 of a refused argument.
  EXPECT_EQ(cli({"--content", dir_.string(), "--prefs", ":memory:", "tour"}), 1);
  EXPECT_NE(out_.find("tour: missing: the scene 'Splash' could not be opened"), std::string::npos) << out_;
}

}  // namespace
