// Picking up, throwing back and handing in what the player carries: the
// pick-ups, the book of the drop zone and the level-3 throw, the props of the
// prop level.

#include <gtest/gtest.h>

#include <string>

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "guidance/Look_At_Target.h"
#include "objects/DropMarkerEffect.h"
#include "objects/Props.h"
#include "objects/dropObjects.h"
#include "objects/keys.h"
#include "platform/animator.h"
#include "platform/colliders.h"
#include "player/player_fixture.h"

namespace {

using flow_test::GameplayWorld;
using game::GameManager;
using game::UIManager;
using player_test::hud;
using player_test::json;
using player_test::manager;
using player_test::object;
using player_test::with_component;

// Both pick-up and drop prompts live on this one animator, as its bools "pick" and "throw", so the
// tests read the prompt state here rather than from the buttons alone.
platform::Animator& bar(GameplayWorld& g) { return g.object("HUD/Bar").need_component<platform::Animator>(); }

// A carried object needs both the keys component and the "pickUps" tag here. The position is
// written into the scene because the throw tests compare against it after the object has been
// taken and returned.
json pick_up(const std::string& name, platform::Vec3 at) {
  json o = with_component(object(name), "keys");
  o["tag"] = "pickUps";
  o["position"] = {at.x, at.y, at.z};
  return o;
}

// The leaf has a keys component too, so it can be made the current key just like a pick-up. It
// gets no position and is expected at the origin, which lets a test notice if a throw moved it.
json leaf(const std::string& name) {
  json o = with_component(object(name), "keys");
  o["tag"] = "LeftDoor";
  return with_component(o, "Animator", player_test::animator({{"left", false}}));
}

// A level with two pick-ups and a door leaf.
json level_scene(int level) {
  // The same three objects go into whichever level is asked for, so one scene builder serves the
  // tests that differ only by level number. OtherKey and Leaf are there as things that must not be
  // confused with Key.
  json scene = player_test::player_scene();
  player_test::add_to_level(scene, level, pick_up("Key", {3, 0, 4}));
  player_test::add_to_level(scene, level, pick_up("OtherKey", {-6, 0, 2}));
  player_test::add_to_level(scene, level, leaf("Leaf"));
  return scene;
}

// The name may itself be a path: level_path(5, "Bin/InBin1") gives
// "World/Levels/Level5/Bin/InBin1".
std::string level_path(int level, const std::string& name) {
  return "World/Levels/Level" + std::to_string(level) + "/" + name;
}

// What the gaze records on a pick-up (the buttons aside).
void look_at_key(GameplayWorld& g, int level, const std::string& name) {
  // Sets up the state the pick tests start from: a current key, a raised pick button and the
  // "pick" prompt on. PickObject is then expected to clear the last two, so without raising them
  // first those checks would pass for nothing.
  manager().Currentkey = g.object(level_path(level, name)).get_component<game::keys>();
  hud().pickBtn->set_active(true);
  bar(g).set_bool("pick", true);
}

// One row per level whose pick behaves differently. The level picks the scene, the arrow's new aim
// and the fate of the throw button.
struct PickCase {
  int level;
  const char* arrow_target;  // path, or "" when the arrow keeps the level's own target
  // The test raises the button before the pick, so false here means that PickObject itself has to
  // lower it, and true means it has to leave it up.
  bool throw_button_after;
};

class Pick : public ::testing::TestWithParam<PickCase> {};

// The pick runs on a world that has made one step, and everything is checked straight after the
// call with no further frame, so the hand object, the hidden key, the buttons and the arrow must
// all change within PickObject.
TEST_P(Pick, ShowsTheHandObjectHidesTheKeyAndReaimsTheArrowByLevel) {
  const PickCase c = GetParam();
  GameplayWorld g(c.level, 0, level_scene(c.level));
  g.world().step();
  // Read before the pick, because PickObject may replace the target. For rows with an empty path
  // this saved pointer is what the arrow must still hold afterwards.
  platform::GameObject* own_target = manager().setTarget->target.get();
  look_at_key(g, c.level, "Key");
  hud().throwBtn->set_active(true);  // the scene raises the throw button with the pick
  manager().PickObject();
  EXPECT_FALSE(bar(g).get_bool("pick"));
  EXPECT_TRUE(manager().HandKey->active_self());
  EXPECT_FALSE(g.object(level_path(c.level, "Key")).active_self());
  EXPECT_FALSE(hud().pickBtn->active_self());
  // Compares addresses: pickPosition has to refer to the very object that was taken, which is
  // switched off by now but still found by its path.
  EXPECT_EQ(manager().pickPosition.get(), &g.object(level_path(c.level, "Key")));
  EXPECT_EQ(hud().throwBtn->active_self(), c.throw_button_after);
  platform::GameObject* expected = std::string(c.arrow_target).empty() ? own_target : &g.object(c.arrow_target);
  EXPECT_EQ(manager().setTarget->target.get(), expected);
}

// Levels 0 and 7 keep their own target, level 1 aims at the butcher, and levels 2 and 4 aim at the
// Target1 of their own level. Level 2 is the one row where the raised throw button goes down.
INSTANTIATE_TEST_SUITE_P(Cases, Pick,
                         ::testing::Values(PickCase{0, "", true}, PickCase{1, "World/Butcher", true},
                                           PickCase{2, "World/Levels/Level2/Target1", false},
                                           PickCase{4, "World/Levels/Level4/Target1", true}, PickCase{7, "", true}));

// Takes the key, throws it back and takes it again. The second pick matters because a throw has to
// leave the key in a state from which it can be picked once more.
TEST(Throw, PutsThePickUpBackExactlyWhereItWasTaken) {
  GameplayWorld g(1, 0, level_scene(1));
  g.world().step();
  look_at_key(g, 1, "Key");
  manager().PickObject();
  hud().throwBtn->set_active(true);
  hud().sprayBtn->set_active(true);
  manager().throwPickUps();
  auto& key = g.object(level_path(1, "Key"));
  EXPECT_TRUE(key.active_self());
  // Key was placed at (3, 0, 4) by level_scene, and the comparison is exact: returning it must not
  // add any drop offset.
  EXPECT_EQ(key.transform().position(), platform::Vec3(3, 0, 4));
  EXPECT_FALSE(manager().HandKey->active_self());
  EXPECT_FALSE(hud().throwBtn->active_self());
  EXPECT_FALSE(hud().sprayBtn->active_self());
  // Picked again, the can brings its spray button back.
  look_at_key(g, 1, "Key");
  // look_at_key does not touch the spray button and the throw has just switched it off, so only
  // this call can have raised it.
  manager().PickObject();
  EXPECT_TRUE(hud().sprayBtn->active_self());
}

// Currentkey follows the gaze and can change while something is carried; carriedKey remembers what
// was taken. The throw must go by the second, or the taken key would stay hidden while the leaf
// was treated as the returned object.
TEST(Throw, ReturnsTheCarriedKeyEvenAfterTheGazeMadeAnotherKeyCurrent) {
  GameplayWorld g(1, 0, level_scene(1));
  g.world().step();
  look_at_key(g, 1, "Key");
  manager().PickObject();
  // The gaze passes over a door leaf, which makes its own keys current.
  manager().Currentkey = g.object(level_path(1, "Leaf")).get_component<game::keys>();
  // At this point Currentkey is the leaf and carriedKey is still Key, so the checks below tell
  // which of the two the throw used.
  manager().throwPickUps();
  EXPECT_TRUE(g.object(level_path(1, "Key")).active_self());
  EXPECT_EQ(g.object(level_path(1, "Leaf")).transform().position(), platform::Vec3(0, 0, 0));  // not moved
  EXPECT_FALSE(manager().HandKey->active_self());
  // The record is emptied by the throw, so a later throw finds nothing carried.
  EXPECT_TRUE(manager().carriedKey.is_none());
}

// In level 9 the hand object stands for the hammer, which did not come from a pick-up. A throw
// therefore may not empty the hands, neither when nothing was picked nor after a real pick and
// throw.
TEST(Throw, WithNothingCarriedTheHandsKeepWhatTheyHold) {
  GameplayWorld g(9, 0, level_scene(9));
  g.world().step();
  manager().HandKey->set_active(true);  // the hammer, from the handover
  // Makes a key current without picking it, so the throw has a looked-at object but no carried
  // one.
  manager().Currentkey = g.object(level_path(9, "Key")).get_component<game::keys>();
  manager().throwPickUps();
  EXPECT_TRUE(manager().HandKey->active_self());
  // Picked and thrown back in the hammer level, the hammer stays in the hands.
  look_at_key(g, 9, "Key");
  // Now a pick really happens, which gives the throw something to return: Key must reappear while
  // HandKey stays on, unlike in level 1, where the same throw switches HandKey off.
  manager().PickObject();
  manager().throwPickUps();
  EXPECT_TRUE(manager().HandKey->active_self());
  EXPECT_TRUE(g.object(level_path(9, "Key")).active_self());
}

// The book is Hand2, switched on directly here instead of through a pick. The level-3 throw sets
// the "destroy" bool on its animator and leaves the object active, since an inactive book could
// not show the animation. Target0 and Target1 of the level must be active afterwards.
TEST(Throw, InLevelThreeTheBookStaysInTheHandsAndPlaysItsDestruction) {
  GameplayWorld g(3, 0, level_scene(3));
  g.world().step();
  auto& book = g.object("World/Hands/Hand2");
  book.set_active(true);
  hud().throwBtn->set_active(true);
  manager().throwPickUps();
  EXPECT_TRUE(book.need_component<platform::Animator>().get_bool("destroy"));
  EXPECT_TRUE(book.active_self());
  EXPECT_FALSE(hud().throwBtn->active_self());
  EXPECT_TRUE(g.object("World/Levels/Level3/Target0").active_self());
  EXPECT_TRUE(g.object("World/Levels/Level3/Target1").active_self());
}

// The prop level --------------------------------------------------------------

json prop_scene(int props) {
  // Each prop i is a set of three objects joined by paths: Skull i in the level, a hand model of
  // the same name under Hand5, and InBin i inside the bin. They share one marker. The hand models,
  // the bin copies and the marker start switched off, so a test can see each being switched on.
  json scene = player_test::player_scene();
  json bin = object("Bin");
  bin["position"] = {8, 0, 8};
  json marker = object("Marker", false);
  for (int i = 0; i < props; ++i) {
    const std::string n = std::to_string(i);
    json drop = object("InBin" + n, false);
    // Each copy has its own height, so the marker's position shows which prop it was placed for:
    // prop 1 sits at 0.2, prop 0 at 0.
    drop["position"] = {0, 0.2 * i, 0};  // local to the bin
    bin["children"].push_back(drop);
    json prop = with_component(object("Skull" + n), "Props",
                               {{"ShowObject", level_path(5, "Skull" + n)},
                                {"HandObject", "World/Hands/Hand5/Skull" + n},
                                {"DropObject", level_path(5, "Bin/InBin" + n)},
                                {"targetParticles", level_path(5, "Marker")}});
    prop["tag"] = "Props";
    player_test::add_to_level(scene, 5, prop);
  }
  // The bin goes into the level only after the loop has filled its children.
  player_test::add_to_level(scene, 5, bin);
  player_test::add_to_level(scene, 5, marker);
  // The hand models of the skulls.
  for (auto& o : scene["objects"][0]["children"]) {
    if (o["name"] != "Hands") continue;
    for (auto& h : o["children"]) {
      if (h["name"] != "Hand5") continue;
      for (int i = 0; i < props; ++i) h["children"].push_back(object("Skull" + std::to_string(i), false));
    }
  }
  return scene;
}

// Looks up the skull in the level, not the hand model of the same name, which has no Props
// component.
game::Props& prop(GameplayWorld& g, int i) {
  return g.object(level_path(5, "Skull" + std::to_string(i))).need_component<game::Props>();
}

// Counts only the requests of kind "interstitial", so other kinds of ad request do not disturb the
// totals.
std::size_t interstitials(GameplayWorld& g) {
  std::size_t n = 0;
  for (const auto& r : g.world().ads().requests()) n += r.kind == "interstitial" ? 1 : 0;
  return n;
}

// One full round without the gaze: CurrentProp is assigned by hand, PickObject marks it as
// carried, and only then does the throw count it. Leaving out the pick would leave propCount where
// it was.
void carry_and_throw(GameplayWorld& g, int i) {
  manager().CurrentProp = &prop(g, i);
  manager().PickObject();
  manager().throwPickUps();
}

// Follows one prop through both halves. The pick swaps the skull for its hand model and puts the
// marker on its place in the bin; the throw swaps the hand model for the copy in the bin, counts
// it and clears both pickObject and CurrentProp.
TEST(PropLevel, PickMarksTheBinAndThrowDropsThePropThere) {
  GameplayWorld g(5, 0, prop_scene(2));
  g.world().step();
  manager().CurrentProp = &prop(g, 1);
  hud().pickBtn->set_active(true);
  manager().PickObject();
  EXPECT_TRUE(manager().pickObject);
  EXPECT_FALSE(g.object(level_path(5, "Skull1")).active_self());
  EXPECT_TRUE(g.object("World/Hands/Hand5/Skull1").active_self());
  auto& marker = g.object(level_path(5, "Marker"));
  EXPECT_TRUE(marker.active_self());
  // The bin stands at (8, 0, 8) and InBin1 is at (0, 0.2, 0) inside it, which gives (8, 0.2, 8) in
  // the world.
  EXPECT_EQ(marker.transform().position(), platform::Vec3(8, 0.2f, 8));
  EXPECT_EQ(manager().setTarget->target.get(), &marker);
  EXPECT_FALSE(hud().pickBtn->active_self());
  hud().throwBtn->set_active(true);
  manager().throwPickUps();
  EXPECT_EQ(manager().propCount, 1);
  EXPECT_FALSE(manager().pickObject);
  EXPECT_TRUE(manager().CurrentProp.is_none());
  EXPECT_FALSE(g.object("World/Hands/Hand5/Skull1").active_self());
  EXPECT_TRUE(g.object(level_path(5, "Bin/InBin1")).active_self());
  EXPECT_FALSE(hud().throwBtn->active_self());
  EXPECT_FALSE(manager().arrow->active_self());
  EXPECT_TRUE(marker.active_self());  // stays on after the drop
  // A later pick re-aims the arrow but does not show it again.
  manager().CurrentProp = &prop(g, 0);
  manager().PickObject();
  EXPECT_FALSE(manager().arrow->active_self());
}

// Being looked at is not being carried: CurrentProp is set but pickObject was never raised, so
// neither the count nor the bin may change. The second half repeats the throw with no current prop
// at all.
TEST(PropLevel, AThrowWithoutACarriedPropCountsNothing) {
  GameplayWorld g(5, 0, prop_scene(1));
  g.world().step();
  manager().CurrentProp = &prop(g, 0);  // looked at, never picked
  manager().throwPickUps();
  EXPECT_EQ(manager().propCount, 0);
  EXPECT_FALSE(g.object(level_path(5, "Bin/InBin0")).active_self());
  manager().CurrentProp = nullptr;
  manager().throwPickUps();
  EXPECT_EQ(manager().propCount, 0);
}

// Eight props are built so that one is left after the level is won. Six throws leave the win panel
// off, the seventh shows it and stores 6 as UnlockedLevel, and the eighth still raises propCount
// to 8 without completing the level again.
TEST(PropLevel, TheSeventhThrowCompletesTheLevelAndAnEighthCompletesNothingMore) {
  GameplayWorld g(5, 5, prop_scene(8));
  g.world().step();
  for (int i = 0; i < 6; ++i) carry_and_throw(g, i);
  g.world().step();
  EXPECT_FALSE(g.active("HUD/WinPanel"));
  carry_and_throw(g, 6);
  EXPECT_TRUE(g.active("HUD/WinPanel"));
  EXPECT_EQ(g.pref("UnlockedLevel"), 6);
  g.world().step_frames(2);
  EXPECT_EQ(interstitials(g), 1u);
  carry_and_throw(g, 7);
  // Two frames pass before the requests are counted, as after the seventh throw, so a second
  // completion would have the same time to show up as the first had.
  g.world().step_frames(2);
  EXPECT_EQ(manager().propCount, 8);
  EXPECT_EQ(interstitials(g), 1u);
}

// The drop zone -----------------------------------------------------------------

json drop_zone_scene() {
  // The zone sits in level 2 with its button and a switched-off HandedIn child. Body and Cat both
  // have colliders and differ by tag, which is what the zone has to tell them apart by.
  json scene = player_test::player_scene();
  json zone = with_component(object("DropZone"), "dropObjects", {{"dropObjectBtn", "HUD/DropButton"}});
  zone = with_component(zone, "BoxCollider", {{"isTrigger", true}});
  zone["children"] = {object("HandedIn", false)};
  player_test::add_to_level(scene, 2, zone);
  json body = with_component(object("Body"), "CapsuleCollider");
  body["tag"] = "Player";
  json cat = with_component(object("Cat"), "SphereCollider");
  cat["tag"] = "Cat";
  player_test::add_to_root(scene, "World", body);
  player_test::add_to_root(scene, "World", cat);
  return scene;
}

// The field raised is the expected state of both the drop button and the "throw" prompt.
struct ZoneCase {
  const char* name;
  const char* who;
  bool carrying;
  bool raised;
};

class DropZoneEnter : public ::testing::TestWithParam<ZoneCase> {};

// The handler is called directly with the chosen collider, so the result does not depend on where
// the objects stand or on a physics step.
TEST_P(DropZoneEnter, RaisesTheDropButtonOnlyForThePlayerCarryingTheBook) {
  const ZoneCase c = GetParam();
  GameplayWorld g(2, 0, drop_zone_scene());
  g.world().step();
  g.object("World/Hands/Hand2").set_active(c.carrying);
  auto& zone = g.object(level_path(2, "DropZone")).need_component<game::dropObjects>();
  zone.on_trigger_enter(g.object(std::string("World/") + c.who).need_component<platform::Collider>());
  EXPECT_EQ(g.active("HUD/DropButton"), c.raised);
  EXPECT_EQ(bar(g).get_bool("throw"), c.raised);
}

// The two refusals each break one condition: the empty-handed player has the right tag but no
// book, and the cat comes while the book is active. The lambda turns the name field into the
// test's suffix.
INSTANTIATE_TEST_SUITE_P(Cases, DropZoneEnter,
                         ::testing::Values(ZoneCase{"player_carrying", "Body", true, true},
                                           ZoneCase{"player_empty_handed", "Body", false, false},
                                           ZoneCase{"cat", "Cat", true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Covers repeated visits, then the drop itself: the book leaves the hands, its copy in the zone
// appears, the prompt and the button go off, and the win raises the stored UnlockedLevel to 3.
TEST(DropZone, WalkingOutAndBackInRaisesTheButtonAgainAndTheDropWins) {
  GameplayWorld g(2, 2, drop_zone_scene());
  g.world().step();
  auto& book = g.object("World/Hands/Hand2");
  book.set_active(true);
  auto& zone = g.object(level_path(2, "DropZone")).need_component<game::dropObjects>();
  auto& body = g.object("World/Body").need_component<platform::Collider>();
  zone.on_trigger_enter(body);
  // Lowered by hand before the exit, so the next checks show that leaving does not raise the
  // button and that only the second entry does.
  g.object("HUD/DropButton").set_active(false);
  zone.on_trigger_exit(body);
  EXPECT_FALSE(g.active("HUD/DropButton"));
  zone.on_trigger_enter(body);
  EXPECT_TRUE(g.active("HUD/DropButton"));
  zone.dropObject();
  EXPECT_FALSE(book.active_self());
  EXPECT_TRUE(g.active(level_path(2, "DropZone/HandedIn")));
  EXPECT_FALSE(bar(g).get_bool("throw"));
  EXPECT_FALSE(g.active("HUD/DropButton"));  // not left clickable over the win panel
  EXPECT_TRUE(g.active("HUD/WinPanel"));
  EXPECT_EQ(g.pref("UnlockedLevel"), 3);
}

}  // namespace

namespace {

// The drop marker ----------------------------------------------------------------

json marker_scene(bool only_deactivate) {
  // Built on the prop scene so that there is a prop to carry. The tested marker is called Marker2
  // to keep it apart from the prop's own Marker.
  json scene = prop_scene(1);
  json marker = with_component(object("Marker2"), "ParticleSystem", {{"duration", 1.0}, {"lifetime", 0.5}});
  marker = with_component(marker, "BoxCollider", {{"isTrigger", true}});
  marker = with_component(marker, "DropMarkerEffect", {{"OnlyDeactivate", only_deactivate}});
  marker["position"] = {30, 0, 30};  // away from everything
  player_test::add_to_level(scene, 5, marker);
  json body = with_component(object("Body"), "CapsuleCollider");
  body["tag"] = "Player";
  // Marker, body and cat stand in different corners, so no trigger fires by contact while time
  // advances and the tests alone decide who enters.
  body["position"] = {-30, 0, -30};
  json cat = with_component(object("Cat"), "SphereCollider");
  cat["tag"] = "Cat";
  cat["position"] = {-30, 0, 30};
  player_test::add_to_root(scene, "World", body);
  player_test::add_to_root(scene, "World", cat);
  return scene;
}

// The last particles are gone at about 1 + 0.5 = 1.5 s. The first check at 1.4 s comes just before
// that, the second at 1.4 + 0.7 = 2.1 s well after it.
TEST(DropMarker, SwitchesItselfOffOnceItsParticlesHaveDied) {
  GameplayWorld g(5, 0, marker_scene(true));
  g.world().step();
  g.advance_scaled(1.4);  // emitting for 1 s, the last particles live 0.5 s more
  EXPECT_TRUE(g.object(level_path(5, "Marker2")).active_self());
  g.advance_scaled(0.7);
  EXPECT_FALSE(g.object(level_path(5, "Marker2")).active_self());
  EXPECT_FALSE(g.log_contains("MissingReference"));
}

// With OnlyDeactivate false the object has to be gone from the world, so the check is that the
// path finds nothing, not that the object is inactive.
TEST(DropMarker, OrIsDestroyed) {
  GameplayWorld g(5, 0, marker_scene(false));
  g.world().step();
  g.advance_scaled(2.2);
  EXPECT_EQ(g.world().find(level_path(5, "Marker2")), nullptr);
}

// The field current sets CurrentProp and carried sets pickObject; they are separate because a prop
// can be looked at without being held.
struct MarkerCase {
  const char* name;
  const char* who;
  bool current;
  bool carried;
  bool raised;
};

class DropMarkerEnter : public ::testing::TestWithParam<MarkerCase> {};

// The state is set directly on the manager instead of through PickObject, which allows pairs of
// values to be tested without the other effects of a pick.
TEST_P(DropMarkerEnter, RaisesThrowOnlyForThePlayerCarryingAProp) {
  const MarkerCase c = GetParam();
  GameplayWorld g(5, 0, marker_scene(true));
  g.world().step();
  manager().CurrentProp = c.current ? &prop(g, 0) : nullptr;
  manager().pickObject = c.carried;
  auto& marker = g.object(level_path(5, "Marker2")).need_component<game::DropMarkerEffect>();
  marker.on_trigger_enter(g.object(std::string("World/") + c.who).need_component<platform::Collider>());
  EXPECT_EQ(hud().throwBtn->active_self(), c.raised);
}

// Only the first row meets every condition. The second lacks the carried flag, the third has
// neither prop nor flag, and the cat has both but the wrong tag.
INSTANTIATE_TEST_SUITE_P(Cases, DropMarkerEnter,
                         ::testing::Values(MarkerCase{"carrying", "Body", true, true, true},
                                           MarkerCase{"looked_at_not_carried", "Body", true, false, false},
                                           MarkerCase{"no_prop", "Body", false, false, false},
                                           MarkerCase{"cat", "Cat", true, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
