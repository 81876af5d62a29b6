// The two deaths: the damage death (overlays, sound, pinned body, ragdoll,
// death camera, then the game-over sequence with its ad hook) and the hazard
// death (its own fade and panel, no ad hook); the death camera's turning.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "hazards/hurdlesDamage.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/colliders.h"
#include "platform/first_person_controller.h"
#include "platform/rigidbody.h"
#include "player/PlayerDamage.h"
#include "player/cameraMove.h"
#include "player/player_fixture.h"

namespace {

using flow_test::GameplayWorld;
using game::UIManager;
using player_test::hud;
using player_test::json;
using player_test::object;
using player_test::with_component;

// Extends the shared player scene with both causes of death, Killer and Blade, at different
// places, so the death camera's view shows which one set it. The Cat is a collider with another
// tag for the refusal test.
json death_scene() {
  json scene = player_test::player_scene();
  // The loop variable is a reference, so the reassignments below change the player inside the
  // scene itself.
  for (auto& o : scene["objects"][0]["children"]) {
    if (o["name"] == "Player") {
      o = with_component(o, "Rigidbody", {{"useGravity", false}});  // no floor under it here
      o = with_component(o, "CapsuleCollider");
      o = with_component(o, "FirstPersonController");
      o = with_component(o, "MouseLook");
    }
  }
  json killer = with_component(object("Killer"), "PlayerDamage");
  killer = with_component(killer, "AudioSource", {{"clip", {{"name", "hit"}, {"length", 0.5}}}});
  killer["position"] = {0, 0, 10};
  player_test::add_to_root(scene, "World", killer);
  json hazard = with_component(object("Blade"), "hurdlesDamage");
  hazard = with_component(hazard, "AudioSource", {{"clip", {{"name", "slash"}, {"length", 0.5}}}});
  hazard = with_component(hazard, "BoxCollider", {{"isTrigger", true}});
  hazard["position"] = {-10, 0, 0};
  player_test::add_to_root(scene, "World", hazard);
  json cat = with_component(object("Cat"), "SphereCollider");
  cat["tag"] = "Cat";
  player_test::add_to_root(scene, "World", cat);
  return scene;
}

// In play: the handover has switched the player on, everything has started.
struct InPlay {
  // The order counts. The first step starts the scene, then the player is switched on, and the
  // second step lets its own components start. The pose is set last, so nothing in those steps can
  // change it before a test; expect_ragdoll_at_player checks for exactly these values.
  explicit InPlay(int level = 1) : g(level, 0, death_scene()) {
    g.world().step();
    g.object("World/Player").set_active(true);
    g.world().step();
    auto& player = g.object("World/Player").transform();
    player.set_position({4, 0, -2});
    player.set_rotation(platform::euler({0, 70, 0}));
  }
  std::size_t interstitials() {
    std::size_t n = 0;
    for (const auto& r : g.world().ads().requests()) n += r.kind == "interstitial" ? 1 : 0;
    return n;
  }
  // Returns the index of the one active overlay, or -1 when none is shown. Two active at once fail
  // the test here, so callers that trigger several deaths must switch the old overlay off first.
  int shown_variant() {
    int shown = -1;
    for (int i = 0; i < 4; ++i) {
      if (g.object("HUD/Damage/Variant" + std::to_string(i)).active_self()) {
        EXPECT_EQ(shown, -1) << "two variants shown";
        shown = i;
      }
    }
    return shown;
  }
  bool fade_triggered() { return g.object("HUD/Fade").need_component<platform::Animator>().is_trigger_set("FadeOut"); }
  platform::Collider& collider(const char* path) { return g.object(path).need_component<platform::Collider>(); }
  GameplayWorld g;
};

// The swap is complete only if the ragdoll is on, stands in the player's pose from InPlay and the
// player itself is off.
void expect_ragdoll_at_player(InPlay& p) {
  const platform::Transform& ragdoll = p.g.object("World/Ragdoll").transform();
  EXPECT_TRUE(p.g.object("World/Ragdoll").active_self());
  EXPECT_EQ(ragdoll.position(), platform::Vec3(4, 0, -2));
  const platform::Quat expected = platform::euler({0, 70, 0});
  // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1;
  // the absolute value accepts both.
  EXPECT_NEAR(std::abs(glm::dot(ragdoll.rotation(), expected)), 1.0f, 1e-6);
  EXPECT_FALSE(p.g.object("World/Player").active_self());
}

// No time passes between playerDie and the checks, so all of this must happen inside the call
// itself and not in the timed sequence that follows.
TEST(DamageDeath, AtOnceOverlaysSoundPinnedBodyRagdollAndTheDeathCamera) {
  InPlay p;
  hud().sprayBtn->set_active(true);
  auto& body = p.g.object("World/Player").need_component<platform::Rigidbody>();
  game::PlayerDamage::instance->playerDie();
  EXPECT_TRUE(p.g.active("HUD/Blood"));
  EXPECT_EQ(p.g.object("World/Killer").need_component<platform::AudioSource>().play_count(), 1u);
  EXPECT_TRUE(body.isKinematic);
  EXPECT_TRUE(game::PlayerDamage::instance->Die);
  EXPECT_TRUE(p.g.active("HUD/Damage"));
  const int variant = p.shown_variant();
  EXPECT_GE(variant, 1);
  EXPECT_LE(variant, 3);
  expect_ragdoll_at_player(p);
  auto& camera = p.g.object("World/DeadCamera").need_component<game::cameraMove>();
  EXPECT_TRUE(camera.enabled());
  EXPECT_EQ(camera.currentview.get(), &p.g.object("World/Killer"));
  EXPECT_FALSE(hud().sprayBtn->active_self());
  // The flag reads false once the ragdoll is placed; the test of a second call checks that the
  // ragdoll is then left where it is.
  EXPECT_FALSE(game::PlayerDamage::instance->ragDollActive);
}

// Brackets each mark from both sides. The fade is not there at 0.98 s but is at 1.02 s; the panel
// and the ad request are missing at 1.02 + 2.94 = 3.96 s and present at 4.00 s.
TEST(DamageDeath, FadesAfterOneSecondAndShowsThePanelWithTheAdHookAtFour) {
  InPlay p;
  game::PlayerDamage::instance->playerDie();
  p.g.advance_scaled(0.98);
  EXPECT_FALSE(p.fade_triggered());
  p.g.advance_scaled(0.04);
  EXPECT_TRUE(p.fade_triggered());
  p.g.advance_scaled(2.94);
  EXPECT_FALSE(p.g.active("HUD/GameOver"));
  EXPECT_EQ(p.interstitials(), 0u);
  p.g.advance_scaled(0.04);
  EXPECT_TRUE(p.g.active("HUD/GameOver"));
  EXPECT_EQ(p.interstitials(), 1u);
  EXPECT_FALSE(p.g.log_contains("MissingReference"));
}

// The sound and the game-over sequence run once per call, which gives two plays and two ad
// requests, while the swap happens only the first time.
TEST(DamageDeath, ASecondCallRunsASecondGameOverButPlacesTheRagdollOnce) {
  InPlay p;
  game::PlayerDamage::instance->playerDie();
  // Moved away from the player's pose on purpose: if the second call placed the ragdoll again, it
  // would not stay at (9, 9, 9).
  p.g.object("World/Ragdoll").transform().set_position({9, 9, 9});
  game::PlayerDamage::instance->playerDie();
  EXPECT_EQ(p.g.object("World/Ragdoll").transform().position(), platform::Vec3(9, 9, 9));
  EXPECT_EQ(p.g.object("World/Killer").need_component<platform::AudioSource>().play_count(), 2u);
  p.g.advance_scaled(4.1);
  EXPECT_EQ(p.interstitials(), 2u);
}

// The enemy carries the damage death, and the hammer's win switches the enemy
// off: a loss after that still runs to the game-over panel, and the death
// camera still turns toward the switched-off host.
TEST(DamageDeath, RunsToTheGameOverPanelWithItsHostSwitchedOff) {
  // The host is switched off before the call, so the timed part has to run somewhere other than on
  // the inactive Killer. The log check catches a routine that was refused for that reason.
  InPlay p;
  p.g.object("World/Killer").set_active(false);
  game::PlayerDamage::instance->playerDie();
  expect_ragdoll_at_player(p);
  auto& camera = p.g.object("World/DeadCamera").need_component<game::cameraMove>();
  EXPECT_TRUE(camera.enabled());
  EXPECT_EQ(camera.currentview.get(), &p.g.object("World/Killer"));
  p.g.advance_scaled(4.02);
  EXPECT_TRUE(p.g.active("HUD/GameOver"));
  EXPECT_EQ(p.interstitials(), 1u);
  EXPECT_FALSE(p.g.log_contains("routine not started"));
}

// The choice varies from call to call, so the test collects what it sees over 60 calls. If the
// three were equally likely, missing one would have a chance of about 3 * (2/3)^60, less than one
// in a billion.
TEST(DamageDeath, TheOverlayIsChildOneTwoOrThreeAndNeverZero) {
  InPlay p;
  std::set<int> seen;
  for (int i = 0; i < 60; ++i) {
    // Clears the overlay of the previous call, because shown_variant reports a failure when it
    // finds two.
    for (int c = 0; c < 4; ++c) p.g.object("HUD/Damage/Variant" + std::to_string(c)).set_active(false);
    game::PlayerDamage::instance->playerDie();
    seen.insert(p.shown_variant());
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

// The hazard death --------------------------------------------------------------

TEST(HazardDeath, SwapsInTheRagdollFadesAtOneAndShowsThePanelAtThreeWithoutTheAdHook) {
  // Checks the swap at once, then the clock: no fade at 0.98 s, fade at 1.02 s, no panel at 2.96
  // s, panel at 3.00 s. Two more seconds run past the damage death's mark at 4 s, so an ad request
  // made there would be counted.
  InPlay p;
  hud().sprayBtn->set_active(true);
  auto& hazard = p.g.object("World/Blade").need_component<game::hurdlesDamage>();
  // Kept for the last checks: the hazard gives the camera a view but leaves it disabled, so its
  // rotation must be exactly the same after 5 s.
  const platform::Quat camera_before = p.g.object("World/DeadCamera").transform().rotation();
  hazard.on_trigger_enter(p.collider("World/Player"));
  EXPECT_EQ(p.g.object("World/Blade").need_component<platform::AudioSource>().play_count(), 1u);
  const int variant = p.shown_variant();
  EXPECT_GE(variant, 1);
  EXPECT_LE(variant, 3);
  expect_ragdoll_at_player(p);
  auto& camera = p.g.object("World/DeadCamera").need_component<game::cameraMove>();
  EXPECT_EQ(camera.currentview.get(), &p.g.object("World/Blade"));
  EXPECT_FALSE(camera.enabled());
  // Not the damage death's: no blood, no pinned body, the spray button kept.
  EXPECT_FALSE(p.g.active("HUD/Blood"));
  EXPECT_FALSE(p.g.object("World/Player").need_component<platform::Rigidbody>().isKinematic);
  EXPECT_TRUE(hud().sprayBtn->active_self());
  p.g.advance_scaled(0.98);
  EXPECT_FALSE(p.fade_triggered());
  p.g.advance_scaled(0.04);
  EXPECT_TRUE(p.fade_triggered());
  p.g.advance_scaled(1.94);
  EXPECT_FALSE(p.g.active("HUD/GameOver"));
  p.g.advance_scaled(0.04);
  EXPECT_TRUE(p.g.active("HUD/GameOver"));
  p.g.advance_scaled(2);
  EXPECT_EQ(p.interstitials(), 0u);
  EXPECT_EQ(p.g.object("World/DeadCamera").transform().rotation(), camera_before);
  EXPECT_FALSE(p.g.log_contains("MissingReference"));
}

// The cat enters the same trigger. Besides the immediate effects, 4 s are run to show that no
// delayed panel was started either.
TEST(HazardDeath, AnotherTagChangesNothing) {
  InPlay p;
  p.g.object("World/Blade").need_component<game::hurdlesDamage>().on_trigger_enter(p.collider("World/Cat"));
  EXPECT_TRUE(p.g.object("World/Player").active_self());
  EXPECT_FALSE(p.g.object("World/Ragdoll").active_self());
  EXPECT_EQ(p.shown_variant(), -1);
  p.g.advance_scaled(4);
  EXPECT_FALSE(p.g.active("HUD/GameOver"));
}

// The delays count scaled time. At 0.02 s a frame, 300 frames would be 6 s at scale 1, past both
// the fade at 1 s and the panel at 3 s, yet at scale 0 neither may come.
TEST(HazardDeath, FrozenTimeHoldsTheFadeAndThePanel) {
  InPlay p;
  p.g.object("World/Blade").need_component<game::hurdlesDamage>().on_trigger_enter(p.collider("World/Player"));
  p.g.world().clock().set_time_scale(0);
  p.g.world().step_frames(300);
  EXPECT_FALSE(p.fade_triggered());
  EXPECT_FALSE(p.g.active("HUD/GameOver"));
}

// The death camera ------------------------------------------------------------

TEST(DeathCamera, TurnsOnPhysicsStepsTowardEightUnitsAboveItsViewAndNeverMoves) {
  InPlay p;
  auto& dead = p.g.object("World/DeadCamera");
  // At height 8 the camera is level with the point it looks at, so the turn is purely sideways and
  // the expected angle stays simple.
  dead.transform().set_position({0, 8, -10});
  auto& camera = dead.need_component<game::cameraMove>();
  camera.currentview = &p.g.object("World/Killer");            // at (0, 0, 10): the point is (0, 8, 10), straight ahead
  dead.transform().set_rotation(platform::euler({0, 90, 0}));  // facing +x
  camera.set_enabled(true);
  p.g.world().step();  // one physics step of 0.02 s at a rate of 5: a tenth of the way
  // Straight ahead is the identity rotation, so the angle of the rotation is what is still left to
  // turn. The step covers 5 * 0.02 = 0.1 of the 90 degrees, which leaves 81.
  const float angle = glm::degrees(glm::angle(dead.transform().rotation()));
  EXPECT_NEAR(angle, 81.0f, 0.01f);
  // If each step leaves nine tenths of the angle, 200 more bring it far below what the tolerance
  // can notice. The position check shows that only the rotation changed.
  p.g.world().step_frames(200);
  EXPECT_NEAR(glm::dot(dead.transform().forward(), platform::Vec3(0, 0, 1)), 1.0f, 1e-4);
  EXPECT_EQ(dead.transform().position(), platform::Vec3(0, 8, -10));
}

// Switching the controller back on between two steps proves that the camera repeats the
// switch-off, and does not do it only once when it is enabled.
TEST(DeathCamera, SwitchesThePlayersControllerOffAgainOnEveryPhysicsStep) {
  InPlay p;
  auto& controller = p.g.object("World/Player").need_component<platform::FirstPersonController>();
  auto& camera = p.g.object("World/DeadCamera").need_component<game::cameraMove>();
  camera.currentview = &p.g.object("World/Killer");
  camera.set_enabled(true);
  p.g.world().step();
  EXPECT_FALSE(controller.enabled());
  controller.set_enabled(true);
  p.g.world().step();
  EXPECT_FALSE(controller.enabled());
}

}  // namespace
