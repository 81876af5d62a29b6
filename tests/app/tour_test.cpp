/*
 * Runs whole tours through small scenes written to a scratch directory, then checks the exit code
 * and the printed timeline. SetUp lays down the scene files Start, Menu and GamePlay; run() opens
 * a new world on them, plays a plan and leaves the output in out_ and lines_, where in_order() and
 * count() look. Those two therefore speak of the latest run, and a test that loops over cases has
 * to check each one before starting the next. The later tests also write playthrough files,
 * collect them with find_playthroughs() and turn the result into tour steps. Component classes are
 * registered once for the suite, before a scene that names them is loaded.
 */
#include "app/tour.h"

#include "app/game_components.h"
#include "app/tour_playthroughs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/builtin_components.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "runtime/world.h"
#include "support/scratch_dir.h"
#include "support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace app::tour;

// Loads `next` after `after` seconds of scaled time, as a splash screen does.
class Timer : public platform::Component {
 public:
  std::string next;
  float after = 0.5f;
  float elapsed = 0.0f;
  void on_frame() override {
    // With the time scale at 0 this adds nothing, so `elapsed` stays below `after` and the next
    // scene is never asked for. The frozen-game test depends on that.
    elapsed += platform::clock().delta_time();
    // An empty `next` means there is nothing left to load. Clearing it below makes the request
    // happen once, even if this component gets another frame before the new scene replaces it.
    if (!next.empty() && elapsed >= after) {
      platform::scenes().load(next);
      next.clear();
    }
  }
  static void describe(platform::ClassBuilder<Timer>& c) {
    // `elapsed` is not described, so it is no scene field and starts at 0 in each new instance.
    c.field("next", &Timer::next).field("after", &Timer::after);
  }
};

// A HUD whose panel comes up after a while and whose OK button closes it.
class Hud : public platform::Component {
 public:
  // Both references are filled from the object paths in the scene text, such as "Canvas/Panel",
  // and both are watched by the tours through the field names given in describe().
  platform::Ref<platform::GameObject> panel;
  platform::Ref<platform::GameObject> player;
  float show_after = 0.3f;
  float elapsed = 0.0f;
  bool shown = false;
  void on_frame() override {
    elapsed += platform::clock().delta_time();
    // `shown` is never reset. Since `elapsed` stays past `show_after`, a test on time alone would
    // bring the panel back on the frame after close() hid it.
    if (!shown && elapsed >= show_after) {
      shown = true;
      panel->set_active(true);
    }
  }
  void close() {
    panel->set_active(false);
    player->set_active(true);
  }
  // Touches neither panel nor player. It produces three platform effects in a row, and the
  // timeline test expects a line for each: the log text, the ad request and the opened address.
  void win() {
    platform::log("won");
    platform::ads().show_interstitial();
    platform::device().open_address("https://example.test/next");
  }
  // A load that comes from the game's own code and not from a tour step. Called inside GamePlay it
  // gives a second scene of the same name; with a broken GamePlay file it gives a refusal the tour
  // did not ask for directly.
  void reload() { platform::scenes().load("GamePlay"); }
  static void describe(platform::ClassBuilder<Hud>& c) {
    // These strings are the names the scene text and the tour steps use. Renaming one here means
    // changing it there as well; a name that is not listed, like "fly", ends a tour as a missing
    // operation.
    c.field("panel", &Hud::panel).field("player", &Hud::player).field("show_after", &Hud::show_after);
    c.operation("close", &Hud::close).operation("win", &Hud::win).operation("reload", &Hud::reload);
  }
};

// TourHud sits on Ui, outside the panel, so its frames run while the panel is still inactive. The
// Ok button lies two levels below Panel, and Player has neither components nor children, which is
// what the tests of a press without a button need. Menu and GamePlay both use this text.
constexpr const char* hud_scene = R"({"format": 1, "objects": [
  {"name": "Ui", "components": [{"class": "TourHud", "fields": {"panel": "Canvas/Panel", "player": "Player"}}]},
  {"name": "Canvas", "children": [
    {"name": "Panel", "active": false, "children": [
      {"name": "Frame", "children": [
        {"name": "Ok", "components": [
          {"class": "Button", "fields": {"onClick": [{"target": "Ui", "component": "TourHud", "operation": "close"}]}}]}]}]}]},
  {"name": "Player", "active": false}
]})";

class TourTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The game's classes too: playthroughs name them, and their files are checked in full.
    app::register_all_components();
    platform::register_builtin_components();
    // The registered names differ from the C++ class names, and the scene text has to use the
    // registered ones.
    support::WorldFixture::register_class<Timer>("TourTimer");
    support::WorldFixture::register_class<Hud>("TourHud");
  }

  // Runs before each test, so a test may overwrite or break a scene file without spoiling the next
  // one.
  void SetUp() override {
    fs::create_directories(dir_ / "scenes");
    write("Start", R"({"format": 1, "objects": [
      {"name": "Logo", "components": [{"class": "TourTimer", "fields": {"next": "Menu", "after": 0.5}}]}]})");
    write("Menu", hud_scene);
    write("GamePlay", hud_scene);
  }

  // `name` carries its extension, unlike the scene name given to write(), because one test needs a
  // file that is not .json. The stream closes on return, so the text is on disk before
  // find_playthroughs() reads it.
  void write_playthrough(const std::string& name, std::string_view text) const {
    fs::create_directories(dir_ / "plays");
    std::ofstream out(dir_ / "plays" / name, std::ios::binary | std::ios::trunc);
    out << text;
  }

  // Adds the extension itself: "Menu" becomes scenes/Menu.json. The scenes directory must exist
  // already, which SetUp sees to. Writing a name again replaces the old text.
  void write(const std::string& scene, std::string_view text) const {
    std::ofstream out(dir_ / "scenes" / (scene + ".json"), std::ios::binary | std::ios::trunc);
    out << text;
  }

  // Each call builds its own world, so clock and scene state do not carry over from one case to
  // the next. Returns the tour's exit code: 0 when it reached its end, 1 when it stopped early.
  int run(const app::TourPlan& plan) {
    runtime::WorldConfig config;
    config.content_dir = dir_;
    runtime::World world(std::move(config));
    std::ostringstream out;
    const int code = app::Tour(world, out).run(plan);
    out_ = out.str();
    // Without this a second run in the same test would append to the first, and in_order() could
    // find its events in the wrong run.
    lines_.clear();
    std::istringstream in(out_);
    for (std::string line; std::getline(in, line);) lines_.push_back(line);
    return code;
  }

  /// Whether the events appear in this order (each line containing its text).
  ::testing::AssertionResult in_order(const std::vector<std::string>& events) const {
    // `at` only moves forward, and a matched line is used up, so two events cannot share a line.
    // Other lines may lie between them. For lines A, X, B the events {A, B} pass and {B, A} fail,
    // since nothing is left after B. Taking the earliest match leaves the most lines for the
    // events that follow.
    std::size_t at = 0;
    for (const auto& e : events) {
      while (at < lines_.size() && lines_[at].find(e) == std::string::npos) ++at;
      if (at == lines_.size()) return ::testing::AssertionFailure() << "no '" << e << "' in order in:\n" << out_;
      ++at;
    }
    return ::testing::AssertionSuccess();
  }
  std::size_t count(const std::string& text) const {
    // Counts lines, not occurrences: a line holding the text twice adds 1.
    std::size_t n = 0;
    for (const auto& l : lines_) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  static app::TourPlan plan(std::string first, std::vector<app::TourStep> steps) {
    app::TourPlan p;
    p.title = "The test tour";
    p.first_scene = std::move(first);
    // The panel is watched with the default words, "shown" and "hidden"; the player gets words of
    // its own. The expected timeline lines depend on both.
    p.watches = {{{"TourHud", "panel", {}}}, {{"TourHud", "player", {}}, "switched on", "switched off"}};
    p.steps = std::move(steps);
    return p;
  }

  // Must stay above dir_: members are initialised in the order they are declared, and dir_ takes
  // its path from this one.
  support::ScratchDir scratch_{"tour"};
  const fs::path dir_ = scratch_.path();
  // The output as printed, kept beside lines_ so that a failed check can show the whole run.
  std::string out_;
  std::vector<std::string> lines_;
};

TEST_F(TourTest, PrintsATimelineOfWatchedChangesAndItsOwnActions) {
  const int code = run(plan("Start", {
                                         wait_for_scene("Menu"),
                                         wait_until_shown({"TourHud", "panel", {}}),
                                         press({"TourHud", "panel", {0}}, "TourHud", "close"),
                                         play_for(0.1),
                                         call("TourHud", "win"),
                                         play_for(0.1),
                                     }));
  EXPECT_EQ(code, 0) << out_;
  EXPECT_TRUE(in_order({"tour: opening Start", "scene Start opened", "scene Menu opened", "TourHud.panel shown",
                        "tour: clicking Canvas/Panel/Frame/Ok", "TourHud.panel hidden", "TourHud.player switched on",
                        "tour: calling TourHud.win()", "log: won", "ad request: interstitial",
                        "opened address: https://example.test/next", "tour: done after"}));
  // Objects that start hidden are not news.
  EXPECT_EQ(count("TourHud.panel hidden"), 1u);
  EXPECT_EQ(count("switched off"), 0u);

  // Stops the test here if nothing was printed, since lines_[0] is read next.
  ASSERT_FALSE(lines_.empty());
  EXPECT_EQ(lines_[0],
            "The test tour from scene Start. Columns: [game time] scene, level being played ('-' outside GamePlay), "
            "event");
  // Fixed columns: the time in brackets, 15 characters of scene, 3 of level, then the event.
  // "Menu" is padded with 11 spaces and "-" with 2. The loop below starts at 1 because the heading
  // line has no such columns.
  const std::regex line(R"(\[ *[0-9]+\.[0-9]{2}s\] .{15} .{3} .+)");
  for (std::size_t i = 1; i < lines_.size(); ++i) EXPECT_TRUE(std::regex_match(lines_[i], line)) << lines_[i];
  // The splash waits 0.5 s of scaled time; the new scene comes a frame later.
  EXPECT_TRUE(in_order({"[   0.52s] Menu            -   scene Menu opened"}));
}

// A win stores the next level while the won one is still on screen: the
// column keeps the level being played until GamePlay opens again.
TEST_F(TourTest, TheLevelColumnShowsTheLevelBeingPlayed) {
  // No TourAbsent exists, so call_or takes its fallback: store level 4, then load GamePlay. The
  // preference has to come first, as the level column picks it up when GamePlay opens. After the
  // reload the plan waits for a new scene, because a GamePlay is already open and the name alone
  // could not tell the two apart. Menu is left before its own panel's 0.3 s are over, so the two
  // "shown" lines belong to the two GamePlay scenes.
  const int code =
      run(plan("Menu", {
                           call_or("TourAbsent", "play", {},
                                   all_of("open level 4", {set_preference("CurrentLevel", 4), load_scene("GamePlay")})),
                           wait_for_scene("GamePlay"),
                           wait_until_shown({"TourHud", "panel", {}}),
                           set_preference("CurrentLevel", 5),
                           call("TourHud", "reload"),
                           wait_for_new_scene("GamePlay"),
                           wait_until_shown({"TourHud", "panel", {}}),
                       }));
  EXPECT_EQ(code, 0) << out_;
  // The reloaded scene's panel starts hidden again: that is a new scene, not news.
  EXPECT_EQ(count("TourHud.panel shown"), 2u);
  EXPECT_EQ(count("TourHud.panel hidden"), 0u);
  // The line that stores 5 still shows level 4, and so does the reload call; 5 appears only with
  // the second opening of GamePlay.
  EXPECT_TRUE(in_order(
      {"Menu            -   tour: no TourAbsent in Menu, so: open level 4", "tour: storing CurrentLevel = 4",
       "tour: loading GamePlay", "GamePlay        4   scene GamePlay opened",
       "GamePlay        4   tour: storing CurrentLevel = 5", "GamePlay        4   tour: calling TourHud.reload()",
       "GamePlay        5   scene GamePlay opened", "levels played: 4, 5"}));
}

TEST_F(TourTest, APressWithoutAButtonFallsBackToTheOperation) {
  // Player has nothing to click, so the press calls close() instead. The panel is still hidden at
  // that moment, which leaves the player's change as the one to look for.
  const int code = run(plan("Menu", {press({"TourHud", "player", {}}, "TourHud", "close"), play_for(0.05)}));
  EXPECT_EQ(code, 0) << out_;
  EXPECT_TRUE(in_order(
      {"tour: no Button on or under 'Player'", "tour: calling TourHud.close()", "TourHud.player switched on"}));
}

TEST_F(TourTest, EndsWith1SayingWhatIsMissingOrLate) {
  const struct {
    const char* name;
    std::function<app::TourPlan()> plan;
    std::vector<std::string> events;
  } cases[] = {
      {"a scene that never comes",
       [] {
         // The step is a plain value, so its limit can be shortened before it goes into the plan.
         // The say() after it shows whether the tour went on past the failed step.
         auto step = wait_for_scene("Nowhere");
         step.limit_seconds = 0.5;
         return plan("Menu", {step, say("never said")});
       },
       {"tour: gave up: scene Nowhere did not happen within 0.5 s", "tour: stopped at step 1 of 2",
        "tour: failed after"}},
      {"a panel that never shows",
       [] {
         // Only close() activates the player, and this plan never calls or clicks it.
         auto step = wait_until_shown({"TourHud", "player", {}});
         step.limit_seconds = 0.2;
         return plan("Menu", {step});
       },
       {"tour: gave up: TourHud.player shown did not happen within 0.2 s"}},
      {"a class that is not in the scene",
       [] { return plan("Menu", {call("TourAbsent", "play")}); },
       {"tour: missing: no live TourAbsent in Menu", "tour: stopped at step 1 of 1"}},
      {"an operation the class lacks",
       [] { return plan("Menu", {call("TourHud", "fly")}); },
       {"tour: missing: TourHud has no operation fly"}},
      {"no button and no fallback",
       [] {
         return plan("Menu", {press({"TourHud", "player", {}}, "TourAbsent", "x")});
       },
       {"tour: missing: no Button on or under 'Player', and no live TourAbsent"}},
      {"a first scene that cannot open",
       [] { return plan("Cellar", {say("never said")}); },
       {"log: scene load refused", "tour: missing: the scene 'Cellar' could not be opened"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.plan()), 1) << out_;
    EXPECT_TRUE(in_order(c.events));
    // Has weight in the cases whose plans carry a say() step: the scene that never comes and the
    // first scene that cannot open.
    EXPECT_EQ(count("never said"), 0u);
  }
}

// Waiting out the step after a refused load would end in "gave up" 30 s
// later, with the reason far above.
TEST_F(TourTest, ARefusedSceneLoadEndsTheTourAtOnce) {
  // Well-formed JSON that is refused for its content, a component class that is not registered.
  // The GamePlay text written below is refused for its syntax, so the two cases cover both kinds.
  write("Cellar", R"({"format": 1, "objects": [{"name": "Crate", "components": [{"class": "Barrel"}]}]})");
  const struct {
    const char* name;
    std::vector<app::TourStep> steps;
  } cases[] = {
      {"a load the tour asks for", {play_for(0.1), load_scene("Cellar"), wait_for_scene("Cellar"), say("never said")}},
      {"a load the game asks for",
       {play_for(0.1), call("TourHud", "reload"), wait_for_new_scene("GamePlay"), say("never said")}},
  };
  // Replaces the good GamePlay from SetUp. Menu stays intact, so both tours open normally and meet
  // the refusal on their second step.
  write("GamePlay", "{\"format\": 1, \"objects\": [}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(plan("Menu", c.steps)), 1) << out_;
    EXPECT_EQ(count("never said"), 0u);
    // The refusal itself must end the tour, not the time limit of the wait that follows.
    EXPECT_EQ(count("gave up"), 0u);
    EXPECT_EQ(count("tour: stopped: a scene load was refused: "), 1u) << out_;
    // Step 2 is the one that asked for the load in both plans; the wait in step 3 must not be
    // named in its place.
    EXPECT_TRUE(in_order({"log: scene load refused: ", "tour: stopped: a scene load was refused: ",
                          "tour: stopped at step 2 of", "tour: failed after"}));
  }
  EXPECT_NE(out_.find("GamePlay.json:1: "), std::string::npos) << "the loader's own message: " << out_;
}

TEST_F(TourTest, AFrozenGameStillEndsTheTour) {
  // The splash counts scaled time; frozen, it never leaves, but the tour's
  // limits count frames.
  runtime::WorldConfig config;
  // The world is built by hand because run() offers no way to set the time scale before the tour
  // starts.
  config.content_dir = dir_;
  runtime::World world(std::move(config));
  world.clock().set_time_scale(0.0f);
  auto step = wait_for_scene("Menu");
  step.limit_seconds = 1.0;
  std::ostringstream out;
  EXPECT_EQ(app::Tour(world, out).run(plan("Start", {step})), 1);
  EXPECT_NE(out.str().find("tour: gave up: scene Menu did not happen within 1 s"), std::string::npos) << out.str();
}

// A playthrough in the shape of the shipped ones: the objectives panel, its
// OK button, and a check of the game's win panel, which the tour leaves to
// the scenario tests (this scene has no UIManager at all).
constexpr const char* level4_playthrough = R"({
  "scene": "GamePlay", "preferences": {"CurrentLevel": 4},
  "steps": [
    {"until": {"active": "Canvas/Panel", "is": true}, "within_seconds": 2},
    {"click": "Canvas/Panel/Frame/Ok"},
    {"expect": {"active": {"component": "UIManager", "field": "winPanel"}, "is": true}},
    {"until": {"active": "Player", "is": true}, "within_seconds": 1}
  ]})";

// With a level 4 playthrough the plan has five steps and the playthrough is the fourth, which is
// where "step 4 of 5" comes from in the failure test. Without one, that step is left out and the
// plan has four.
app::TourPlan level4_plan(const app::Playthroughs& found) {
  app::TourPlan p;
  p.title = "The test tour";
  p.first_scene = "Menu";
  p.watches = {{{"TourHud", "panel", {}}}, {{"TourHud", "player", {}}, "switched on", "switched off"}};
  // The player switching on counts as the win. A click on Ok leads to close(), which activates the
  // player, and the table then says "won"; if nobody clicks, it says "not finished".
  p.win_panel = {"TourHud", "player", {}};  // this scene's "won"
  p.steps = {set_preference("CurrentLevel", 4), load_scene("GamePlay"), wait_for_scene("GamePlay")};
  if (found.by_level.count(4) != 0) p.steps.push_back(play_by_input(found.by_level.at(4)));
  p.steps.push_back(play_for(0.1));
  return p;
}

TEST_F(TourTest, PlaysALevelByItsPlaythroughsInputsAndTabulatesIt) {
  write_playthrough("level4_ok.json", level4_playthrough);
  const app::Playthroughs found = app::find_playthroughs(dir_ / "plays");
  ASSERT_EQ(found.by_level.count(4), 1u);
  EXPECT_TRUE(found.notes.empty());
  EXPECT_EQ(run(level4_plan(found)), 0) << out_;
  EXPECT_TRUE(in_order({"GamePlay        4   scene GamePlay opened", "tour: level 4: playing level4_ok.json by input",
                        "TourHud.panel shown", "TourHud.panel hidden", "TourHud.player switched on",
                        "tour: done after"}));
  // The click is the scenario's, on the button: no operation is called.
  EXPECT_EQ(count("tour: calling"), 0u) << out_;
  EXPECT_EQ(count("UIManager"), 0u) << "the skipped check left no trace: " << out_;
  // The table: a header, then the level with how it was played and its result.
  const auto header = std::find_if(lines_.begin(), lines_.end(), [](const std::string& l) { return l.rfind("level ", 0) == 0; });
  // Timeline lines start with "[" and "levels played" has an "s" where the search wants a space,
  // so only the table's heading can match. The assertion guards the dereferences below.
  ASSERT_NE(header, lines_.end()) << out_;
  EXPECT_NE(header->find("result"), std::string::npos);
  EXPECT_NE(header->find("game time"), std::string::npos);
  EXPECT_NE(header->find("frames"), std::string::npos);
  EXPECT_NE(header->find("ad requests"), std::string::npos);
  // Heading plus one row: the table closes the output and holds a row only for the level that was
  // played.
  ASSERT_EQ(lines_.end() - header, 2) << out_;
  // Level, result, how it was played, game time, frames and ad requests. The last is 0 because
  // win(), the one operation here that shows an ad, is not called. Time and frames are captured
  // for the lower bounds below.
  const std::regex row(R"(4 +won +by input \(level4_ok\.json\) +([0-9]+\.[0-9]{2})s +([0-9]+) +0)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(*(header + 1), m, row)) << *(header + 1);
  // From the opening to the end of the tour: the panel's 0.3 s, the click, the 0.1 s of play.
  EXPECT_GT(std::stod(m[1]), 0.4);
  EXPECT_GT(std::stoi(m[2]), 20);
}

TEST_F(TourTest, APlaythroughStepThatFailsEndsTheTourNamingItsStep) {
  // Nobody clicks OK: the player never comes.
  write_playthrough("level4_late.json", R"({
    "scene": "GamePlay", "preferences": {"CurrentLevel": 4},
    "steps": [
      {"expect": {"active": {"component": "UIManager", "field": "winPanel"}, "is": true}},
      {"until": {"active": "Player", "is": true}, "within_seconds": 0.2}
    ]})");
  const app::Playthroughs found = app::find_playthroughs(dir_ / "plays");
  ASSERT_EQ(found.by_level.count(4), 1u);
  EXPECT_EQ(run(level4_plan(found)), 1) << out_;
  // Two ways of counting meet here. Playthrough steps count from 0, so the `until` after the
  // skipped check is step 1; tour steps count from 1, so the playthrough is step 4.
  EXPECT_TRUE(in_order({"tour: level 4: playing level4_late.json by input",
                        "tour: missing: level4_late.json step 1 (until active Player",
                        "tour: stopped at step 4 of 5", "tour: failed after"}));
  // A level that was started gets its row in the table even when the tour fails.
  EXPECT_TRUE(in_order({"4      not finished  by input (level4_late.json)"}));
}

TEST_F(TourTest, OnlyWinningInputOnlyPlaythroughsAreTaken) {
  const std::string win = R"({"active": {"component": "UIManager", "field": "winPanel"}, "is": true})";
  // Builds a playthrough of one frame, the extra step and a final check. `extra_step` has to bring
  // its own leading comma, as in `, {"time_scale": 4}`; left empty, the file has just two steps.
  // The extra step is always step 1, as the notes below expect.
  const auto file = [&](const std::string& scene, int level, const std::string& extra_step, const std::string& check) {
    return R"({"scene": ")" + scene + R"(", "preferences": {"CurrentLevel": )" + std::to_string(level) +
           R"(}, "steps": [{"frames": 1})" + extra_step + R"(, {"until": )" + check + "}]}";
  };
  write_playthrough("a_win.json", file("GamePlay", 3, "", win));
  write_playthrough("b_win.json", file("GamePlay", 3, "", win));  // the same level again: a's is taken
  write_playthrough("c_call.json", file("GamePlay", 5, R"(, {"call": {"component": "GameManager", "operation": "gameWinPanel"}})", win));
  // Ends on a panel other than the win panel. It is passed over without a note, as are the second
  // file for level 3, the scene other than GamePlay and the text file.
  write_playthrough("d_loss.json",
                    file("GamePlay", 6, "", R"({"active": {"component": "UIManager", "field": "GameOverPanel"}, "is": true})"));
  write_playthrough("e_bad.json", "{\"scene\": ");
  write_playthrough("f_menu.json", file("MainMenu", 2, "", win));
  write_playthrough("g_switch.json", file("GamePlay", 7, R"(, {"set_active": "HUD", "active": false})", win));
  write_playthrough("h_scene.json", file("GamePlay", 8, R"(, {"load_scene": "GamePlay"})", win));
  write_playthrough("i_pref.json",
                    file("GamePlay", 9, R"(, {"set_preference": {"key": "CurrentLevel", "value": 1}})", win));
  write_playthrough("j_time.json", file("GamePlay", 1, R"(, {"time_scale": 4})", win));
  write_playthrough("notes.txt", "not a scenario");

  const app::Playthroughs found = app::find_playthroughs(dir_ / "plays");
  ASSERT_EQ(found.by_level.size(), 1u);
  ASSERT_EQ(found.by_level.count(3), 1u);
  // a_win.json and b_win.json both win level 3, and the first by file name is kept.
  EXPECT_EQ(found.by_level.at(3).name, "a_win.json");
  const std::vector<std::string> notes = {
      "not used: c_call.json step 1 calls an operation, which is not an input",
      "not used: e_bad.json:1: /scene: not valid JSON",
      "not used: g_switch.json step 1 switches an object, which is not an input",
      "not used: h_scene.json step 1 loads a scene, which is not an input",
      "not used: i_pref.json step 1 writes a preference, which is not an input",
      "not used: j_time.json step 1 sets the time scale, which is not an input",
  };
  // The sizes must agree before the loop indexes both lists. The notes are expected in file name
  // order, and each is compared by its beginning only, so more words may follow.
  ASSERT_EQ(found.notes.size(), notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(found.notes[i].rfind(notes[i], 0), 0u) << found.notes[i];

  // A directory that does not exist gives an empty result and not an exception.
  EXPECT_TRUE(app::find_playthroughs(dir_ / "nowhere").by_level.empty());
}

}  // namespace
