// The ad layer: the single ad component, the hooks of the game flow, banners
// and their "PAK" flag, the rewarded video, the button component and the
// identifier record.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AddIds.h"
#include "ads/Adds.h"
#include "ads/AddsCalling.h"
#include "ads/AdmobScript.h"
#include "ads/ads_components.h"
#include "platform/builtin_components.h"
#include "platform/registry.h"
#include "runtime/scene_loader.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"
#include "support/scratch_dir.h"

namespace {

using game::Adds;
using game::AddsCalling;
using game::AdmobScript;
using Kinds = std::vector<std::string>;

// Runs the ad code inside a test world: a scene written as JSON is parsed, opened and stepped, and
// the test then compares what the ad service was asked for, the stored "PAK" value and the log
// with what it expects. AdWorld ties these together; its helpers call operations by name and hand
// out the requests made since the last look. Most tests therefore open or start a scene, drain the
// requests of the start, act, and read again. The ad component is reached through a static
// instance, so the tests also rely on it being empty once an earlier world is gone. A scene that
// fails to parse throws its error text, which ends the test.
std::unique_ptr<runtime::SceneData> scene(std::string_view json) {
  platform::register_builtin_components();
  game::register_ads_components();
  runtime::SceneLoadResult result = runtime::parse_scene(json, "ads test scene");
  if (!result.ok()) throw std::runtime_error(result.error_text());
  return std::move(result.scene);
}

// The ad component and the buttons sit on separate objects, so a test can look up either by name
// and see which of them outlives a load.
constexpr const char* menu_scene = R"({"format": 1, "name": "MainMenu", "objects": [
  {"name": "Ads", "components": [{"class": "AdmobScript"}]},
  {"name": "AdButtons", "components": [{"class": "Adds"}]}]})";

// A later scene that brings its own copy of the ad component, with a child and
// a second component on the same object, and an unrelated object after it.
constexpr const char* level_scene = R"({"format": 1, "name": "GamePlay", "objects": [
  {"name": "LevelAds", "components": [{"class": "AdmobScript"}, {"class": "Adds"}],
   "children": [{"name": "Banner"}]},
  {"name": "Level"}]})";

// Carries no ad component. Loaded second, it shows what survives a scene change; loaded first, it
// leaves the static instance null.
constexpr const char* empty_scene = R"({"format": 1, "name": "LevelSelection", "objects": [{"name": "Menu"}]})";

/// A world with the ad scene open and started.
class AdWorld {
 public:
  // The config is taken by value and moved on, so a preference store placed in it goes to the
  // world and is given up with it.
  explicit AdWorld(runtime::WorldConfig config = {}) : world_(std::move(config)) {}

  runtime::World& world() { return world_; }
  void open(std::string_view json) { world_.open_scene(scene(json)); }
  // Opening only creates the components; their start runs in the step that follows. A test that
  // looks at the state between the two calls open() and steps by itself. After this call the
  // "initialise" request is still waiting in new_requests() if the scene brought the first ad
  // component.
  void start(std::string_view json = menu_scene) {
    open(json);
    world_.step();
  }
  AdmobScript& script() { return AdmobScript::instance.need(); }
  int pak() { return world_.preferences().get_int("PAK"); }
  void call(platform::Component& target, std::string_view operation) {
    // The operation is looked up by its registered name, as a binding would do it, so a missing
    // registration fails here. The assertion leaves this helper only; the calling test goes on.
    ASSERT_TRUE(platform::call_operation(target, operation)) << operation;
  }
  /// Request kinds since the last call (or since the world was made).
  Kinds new_requests() {
    const auto& all = world_.ads().requests();
    Kinds out;
    // The service's list keeps growing, so seen_ marks where the last read stopped. With three
    // requests recorded and seen_ at 1, entries 1 and 2 are returned and seen_ becomes 3. Calling
    // this and ignoring the result discards what came before.
    for (std::size_t i = seen_; i < all.size(); ++i) out.push_back(all[i].kind);
    seen_ = all.size();
    return out;
  }
  // Returns the whole log, unlike new_requests(), so a test interested in one action has to clear
  // the log first.
  std::vector<std::string> log_lines() {
    std::vector<std::string> out;
    for (const auto& line : world_.log().lines()) out.push_back(line.text);
    return out;
  }

 private:
  runtime::World world_;
  std::size_t seen_ = 0;
};

// Registration and start --------------------------------------------------------

TEST(AdComponent, RegistersKeepsItsObjectAndInitialisesTheServiceOnceAtStart) {
  AdWorld w;
  w.open(menu_scene);
  // Checked before any step: the instance is registered when the object is created, not at its
  // start.
  ASSERT_NE(AdmobScript::instance.get(), nullptr);
  EXPECT_EQ(&AdmobScript::instance->game_object(), w.world().find("Ads"));
  EXPECT_EQ(w.new_requests(), Kinds{}) << "the service is initialised at start, not at creation";
  // Three frames rather than one, so that a request repeated per frame would show up as extra
  // entries.
  w.world().step_frames(3);
  EXPECT_EQ(w.new_requests(), Kinds{"initialise"});

  w.open(empty_scene);
  w.world().step_frames(3);
  EXPECT_NE(w.world().find("Ads"), nullptr) << "the ad component survives scene changes";
  EXPECT_EQ(w.new_requests(), Kinds{});
}

TEST(AdComponent, ACopyInALaterSceneIsDestroyedAtOnceAndTheFirstStaysRegistered) {
  AdWorld w;
  w.start();
  AdmobScript* first = AdmobScript::instance.get();
  // Raises "PAK" to 1 as a marker. The start of an ad component sets it to 0, so a copy that got
  // as far as starting would be noticed below.
  w.call(w.script(), "BannerTL");
  ASSERT_EQ(w.pak(), 1);
  w.new_requests();

  w.open(level_scene);
  EXPECT_EQ(w.world().find("LevelAds"), nullptr) << "the newcomer's whole object goes at once";
  EXPECT_NE(w.world().find("Level"), nullptr);
  EXPECT_EQ(AdmobScript::instance.get(), first);
  EXPECT_EQ(w.world().find_all<AdmobScript>().size(), 1u);

  w.world().step_frames(3);
  EXPECT_EQ(w.new_requests(), Kinds{}) << "the copy never starts, so nothing is initialised again";
  EXPECT_EQ(w.pak(), 1) << "and \"PAK\" is not reset by it";
  // Shows that the remaining instance still serves the hooks after the copy's removal, and with a
  // single request.
  AddsCalling::Levelfailed();
  EXPECT_EQ(w.new_requests(), Kinds{"interstitial"});
}

TEST(AdComponent, StartResetsPakToZeroWhateverARestartFindsStored) {
  const support::ScratchDir dir("ads-pak");
  // The file outlives both worlds below. Each has its own block, so the first world and its store
  // are gone before the second opens the same file.
  const std::filesystem::path file = dir / "prefs.sqlite";
  {
    runtime::WorldConfig config;
    config.preferences = runtime::SqlitePreferenceStore::open(file.string());
    AdWorld w(std::move(config));
    w.start();
    AdmobScript::BannerBC();
    ASSERT_EQ(w.pak(), 1);
  }
  {
    runtime::WorldConfig config;
    config.preferences = runtime::SqlitePreferenceStore::open(file.string());
    AdWorld w(std::move(config));
    // Read before any scene is open, so the value can come only from the file. Without this check
    // the 0 expected after the start would prove nothing.
    ASSERT_EQ(w.pak(), 1) << "the store kept the last run's flag";
    w.start();
    EXPECT_EQ(w.pak(), 0);
    // The start has just put "PAK" to 0, so this call finds no banner to hide and "initialise"
    // stays the one request.
    AdmobScript::Hidee();
    EXPECT_EQ(w.new_requests(), Kinds{"initialise"}) << "no hide for a banner of the previous run";
  }
}

// Hooks ------------------------------------------------------------------------------

struct HookCase {
  const char* name;
  // A plain function pointer fits because the hooks are called without an object.
  void (*hook)();
  int interstitials;
};

const HookCase hook_cases[] = {
    {"Play", &AddsCalling::Play, 1},
    {"Level", &AddsCalling::Level, 1},
    {"Pause", &AddsCalling::Pause, 0},
    {"Levelfailed", &AddsCalling::Levelfailed, 1},
    {"LevelCompleted", &AddsCalling::LevelCompleted, 1},
    {"RewardedVideo", &AddsCalling::RewardedVideo, 0},
};

TEST(AdHooks, PauseAndSkipRequestNothingTheOthersOneInterstitialEach) {
  AdWorld w;
  w.start();
  w.new_requests();
  for (const HookCase& c : hook_cases) {
    c.hook();
    // Builds the expected list from the count: 0 gives an empty list, 1 gives one "interstitial".
    // Reading the requests after every hook keeps one hook's result out of the next.
    const Kinds expected(static_cast<std::size_t>(c.interstitials), "interstitial");
    EXPECT_EQ(w.new_requests(), expected) << c.name;
  }
}

TEST(AdHooks, WithoutARegisteredAdComponentNoHookRequestsOrFails) {
  AdWorld w;
  w.start(empty_scene);
  ASSERT_EQ(AdmobScript::instance.get(), nullptr);
  for (const HookCase& c : hook_cases) c.hook();
  // One more frame, so that work a hook had put off would still be caught by the two checks below.
  w.world().step();
  EXPECT_EQ(w.new_requests(), Kinds{});
  EXPECT_EQ(w.log_lines(), std::vector<std::string>{});
}

// Banners ------------------------------------------------------------------------------

struct BannerCase {
  const char* operation;
  const char* request;
};

TEST(Banners, EachPlacementAsksForAPlainBannerAtItsEdgeAndSetsPak) {
  // Left, right and centre end in the same request kind; the record tells only top from bottom.
  const BannerCase cases[] = {
      {"BannerTL", "banner-top"},    {"BannerTR", "banner-top"},    {"BannerTC", "banner-top"},
      {"BannerBL", "banner-bottom"}, {"BannerBR", "banner-bottom"}, {"BannerBC", "banner-bottom"},
  };
  AdWorld w;
  w.start();
  for (const BannerCase& c : cases) {
    // The previous case left "PAK" at 1, which would put a "hide-banner" in front of this case's
    // request.
    w.world().preferences().set_int("PAK", 0);
    w.new_requests();
    w.call(w.script(), c.operation);
    EXPECT_EQ(w.new_requests(), Kinds{c.request}) << c.operation;
    EXPECT_EQ(w.pak(), 1) << c.operation;
  }
}

TEST(Banners, ASecondPlacementHidesTheFirstBannerBeforeAskingAgain) {
  AdWorld w;
  w.start();
  w.new_requests();
  AdmobScript::BannerBL();
  AdmobScript::BannerTR();
  // The order matters: the first placement finds "PAK" at 0 and only asks, the second finds 1 and
  // hides before it asks. The flag ends at 1 because a banner is up again.
  EXPECT_EQ(w.new_requests(), (Kinds{"banner-bottom", "hide-banner", "banner-top"}));
  EXPECT_EQ(w.pak(), 1);
}

TEST(Banners, HideeHidesOnlyWhenPakSaysABannerIsUp) {
  AdWorld w;
  w.start();
  w.new_requests();
  w.call(w.script(), "Hidee");
  EXPECT_EQ(w.new_requests(), Kinds{}) << "\"PAK\" 0: not even a hide request";
  EXPECT_EQ(w.pak(), 0);

  AdmobScript::BannerTC();
  w.new_requests();
  w.call(w.script(), "Hidee");
  EXPECT_EQ(w.new_requests(), Kinds{"hide-banner"});
  EXPECT_EQ(w.pak(), 0);
  w.call(w.script(), "Hidee");
  EXPECT_EQ(w.new_requests(), Kinds{}) << "a second hide finds \"PAK\" at 0";
}

TEST(Banners, InitBannersOnlyAskForTheBannerAndLeavePakAlone) {
  const BannerCase cases[] = {
      {"InitBannerTopLeft", "banner-top"},        {"InitBannerTopRight", "banner-top"},
      {"InitBannerTopCenter", "banner-top"},      {"InitBannerBottomLeft", "banner-bottom"},
      {"InitBannerBottomRight", "banner-bottom"}, {"InitBannerBottomCenter", "banner-bottom"},
  };
  AdWorld w;
  w.start();
  for (const BannerCase& c : cases) {
    // Both values are tried because the other placements behave differently at 1. Here no
    // "hide-banner" may appear, and the flag must come out as it went in.
    for (int pak : {0, 1}) {
      w.world().preferences().set_int("PAK", pak);
      w.new_requests();
      w.call(w.script(), c.operation);
      EXPECT_EQ(w.new_requests(), Kinds{c.request}) << c.operation << " at \"PAK\" " << pak;
      EXPECT_EQ(w.pak(), pak) << c.operation;
    }
  }
}

// Rewarded video ------------------------------------------------------------------------

struct RewardedCase {
  // Availability and result are set separately: the first decides whether the video is shown, the
  // other two what its closing reports.
  bool available;
  bool completed;
  const char* advertiser;
  Kinds requests;
  std::vector<std::string> lines;
};

TEST(RewardedVideo, ShownOnlyWhenAvailableAndItsCloseWritesOneExactLine) {
  // The unavailable case has a completed result prepared, yet must give neither a request nor a
  // line. The empty advertiser leaves two spaces in a row before the arrow, as the line is
  // compared exactly.
  const RewardedCase cases[] = {
      {false, true, "HeadlessAds", {}, {}},
      {true, true, "UnityAds", {"rewarded-video"}, {"Closed rewarded from: UnityAds -> Completed True"}},
      {true, false, "AdColony", {"rewarded-video"}, {"Closed rewarded from: AdColony -> Completed False"}},
      {true, false, "", {"rewarded-video"}, {"Closed rewarded from:  -> Completed False"}},
  };
  for (const RewardedCase& c : cases) {
    AdWorld w;
    w.start();
    w.new_requests();
    // log_lines() returns everything written so far, so lines from the start are dropped here.
    w.world().log().clear();
    w.world().ads().set_rewarded_available(c.available);
    w.world().ads().set_rewarded_result(c.completed, c.advertiser);
    w.call(w.script(), "ShowRewardBasedVideo");
    // The closing line is read after a few frames, which leaves room for a callback delivered
    // later than the call.
    w.world().step_frames(3);
    EXPECT_EQ(w.new_requests(), c.requests) << c.advertiser;
    EXPECT_EQ(w.log_lines(), c.lines) << c.advertiser;
  }
}

// The button component -----------------------------------------------------------------

struct ForwardCase {
  const char* operation;
  // Stored before the operation runs, so a row does not depend on the one before it; pak_after is
  // what must be stored afterwards.
  int pak_before;
  Kinds requests;
  int pak_after;
};

TEST(AddsButtons, EveryOperationForwardsToItsBannerOrHook) {
  // The rows starting at 1 show the flag's effect: BannerTopRight hides first and ends at 1,
  // HideAdmobBannerAd ends at 0, and AdmobReward asks for an interstitial and leaves the 1 alone.
  const ForwardCase cases[] = {
      {"BannerTopLeft", 0, {"banner-top"}, 1},
      {"BannerTopRight", 1, {"hide-banner", "banner-top"}, 1},
      {"BannerTopCenter", 0, {"banner-top"}, 1},
      {"BannerBottomLeft", 0, {"banner-bottom"}, 1},
      {"BannerBottomRight", 0, {"banner-bottom"}, 1},
      {"BannerBottomCenter", 1, {"hide-banner", "banner-bottom"}, 1},
      {"HideAdmobBannerAd", 1, {"hide-banner"}, 0},
      {"HideAdmobBannerAd", 0, {}, 0},
      {"ShowAdmobInterstitialAd", 0, {"interstitial"}, 0},
      {"LogGoogleAnalytics", 0, {"interstitial"}, 0},
      {"ShowVortaAd", 0, {"interstitial"}, 0},
      {"AdmobReward", 1, {"interstitial"}, 1},
      {"ShowChartboost", 0, {}, 0},
  };
  AdWorld w;
  w.start();
  Adds& buttons = w.world().find("AdButtons")->need_component<Adds>();
  for (const ForwardCase& c : cases) {
    w.world().preferences().set_int("PAK", c.pak_before);
    w.new_requests();
    w.call(buttons, c.operation);
    EXPECT_EQ(w.new_requests(), c.requests) << c.operation;
    EXPECT_EQ(w.pak(), c.pak_after) << c.operation;
  }
}

TEST(AddsButtons, AtStartKeepTheScreenAwakeAndSurviveEveryLoadWithoutADuplicateCheck) {
  AdWorld w;
  w.open(menu_scene);
  // Confirms that the setting differs before the first step, so the value seen afterwards must
  // come from the start.
  ASSERT_NE(w.world().device().sleep_timeout(), platform::Device::never_sleep);
  w.world().step();
  EXPECT_EQ(w.world().device().sleep_timeout(), platform::Device::never_sleep);

  constexpr const char* buttons_again = R"({"format": 1, "name": "MainMenu", "objects": [
    {"name": "AdButtons", "components": [{"class": "Adds"}]}]})";
  // The first Adds has survived this load and the scene brings a second; the empty scene then adds
  // none, which gives 2. An ad component in the same place would have been reduced to one.
  w.start(buttons_again);
  w.start(empty_scene);
  EXPECT_EQ(w.world().find_all<Adds>().size(), 2u) << "each load that carries it keeps one more copy";
}

// Identifiers ------------------------------------------------------------------------------

TEST(AdIdentifiers, ComeFromTheSettingsWhenTheAdComponentIsCreated) {
  {
    runtime::WorldConfig config;
    config.settings.set("ads.admob.banner_id", "banner-unit");
    config.settings.set("ads.admob.interstitial_id", "ca-app-pub-0000000000000001/0000000002");
    config.settings.set("ads.chartboost.android.app_id", "0123456789abcdef01234567");
    config.settings.set("ads.chartboost.ios.app_id", "ios-app");
    config.settings.set("ads.vorta.game_id", "1234567");
    config.settings.set("ads.admob.rewarded_id", "rewarded-unit");
    AdWorld w(std::move(config));
    // Opened but not stepped: the identifiers must already be filled in when the component is
    // created.
    w.open(menu_scene);
    EXPECT_EQ(game::AddIds::AdmobBannerId, "banner-unit");
    EXPECT_EQ(game::AddIds::AdmobInterstitialId, "ca-app-pub-0000000000000001/0000000002");
    EXPECT_EQ(game::AddIds::ChartbostAppIdAndroid, "0123456789abcdef01234567");
    EXPECT_EQ(game::AddIds::ChartboostAppIdIOS, "ios-app");
    EXPECT_EQ(game::AddIds::VortaAdId, "1234567");
    EXPECT_EQ(game::AddIds::rewardBasedVideo, "rewarded-unit");
  }
  // A second world with no settings. The identifiers are static and still hold the first world's
  // values until this creation overwrites them.
  AdWorld w;
  w.open(menu_scene);
  EXPECT_EQ(game::AddIds::AdmobInterstitialId, "") << "an unset identifier is empty, not the last run's";
  EXPECT_EQ(game::AddIds::VortaAdId, "");
}

TEST(AdIdentifiers, TheAppSignatureNeverReachesTheLogTheStoreOrARegisteredField) {
  const std::string android_signature = "5ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7";
  const std::string ios_signature = "10551051055105510551";
  const support::ScratchDir dir("ads-secret");
  const std::filesystem::path file = dir / "prefs.sqlite";
  {
    runtime::WorldConfig config;
    config.preferences = runtime::SqlitePreferenceStore::open(file.string());
    config.settings.set("ads.chartboost.android.app_signature", android_signature);
    config.settings.set("ads.chartboost.ios.app_signature", ios_signature);
    config.settings.set("ads.chartboost.android.app_id", "0123456789abcdef01234567");
    AdWorld w(std::move(config));
    w.start();
    // Guards the searches below: had the settings not been read, the signatures could not turn up
    // anywhere and the test would pass for nothing.
    ASSERT_EQ(game::AddIds::ChartbostAppIdAndroid, "0123456789abcdef01234567") << "the settings were read";

    // Every operation a binding can reach, then the rewarded callback.
    Adds& buttons = w.world().find("AdButtons")->need_component<Adds>();
    for (platform::Component* target :
         {static_cast<platform::Component*>(&w.script()), static_cast<platform::Component*>(&buttons)}) {
      // Walks the registered operations instead of a fixed list, so one added later is covered as
      // well. ShowRewardBasedVideo is among them and causes the log line required below.
      for (const auto& op : target->class_info()->operations()) w.call(*target, op.name);
      for (const auto& field : target->class_info()->fields()) {
        // Fields are searched in their written form, after the operations have run, so a value
        // copied into a field on the way would be found.
        const std::string written = field.write(*target).dump();
        EXPECT_EQ(written.find(android_signature), std::string::npos) << field.name;
        EXPECT_EQ(written.find(ios_signature), std::string::npos) << field.name;
      }
    }
    w.world().step_frames(3);
    const std::vector<std::string> lines = w.log_lines();
    ASSERT_FALSE(lines.empty()) << "the rewarded line at least was written";
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find(android_signature), std::string::npos) << line;
      EXPECT_EQ(line.find(ios_signature), std::string::npos) << line;
    }
  }
  bool pak_stored = false;
  // The world is closed by now. SQLite may keep recent writes in a separate "-wal" file, so both
  // are searched; a file that does not exist reads as empty.
  for (const char* suffix : {"", "-wal"}) {
    std::ifstream in(file.string() + suffix, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Finding the key in either file is enough. It proves that the search looks at real stored
    // data and not at two empty strings.
    pak_stored = pak_stored || bytes.find("PAK") != std::string::npos;
    EXPECT_EQ(bytes.find(android_signature), std::string::npos) << "store file" << suffix;
    EXPECT_EQ(bytes.find(ios_signature), std::string::npos) << "store file" << suffix;
  }
  EXPECT_TRUE(pak_stored) << "the files searched are the ones the store wrote";
}

}  // namespace
