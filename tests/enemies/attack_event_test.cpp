// The enemy's controller asset: its attack blow reaches the bound operation
// once per attack, however long "attack" stays set (nothing resets it).

#include <gtest/gtest.h>

#include "app/game_components.h"
#include "platform/animator.h"
#include "platform/registry.h"
#include "support/world_fixture.h"

namespace {

// A component that only counts its calls. Describing "count" as an operation is what lets the
// scene text below bind the enemy's blow to it by name.
class BlowCounter : public platform::Component {
 public:
  int blows = 0;
  void count() { ++blows; }
  static void describe(platform::ClassBuilder<BlowCounter>& c) { c.operation("count", &BlowCounter::count); }
};

TEST(EnemyController, TheAttackBlowCallsItsBindingOncePerAttack) {
  // The fixture points at the shipped content, so the "Butcher" controller named in the scene text
  // is the game's own asset, not a test copy.
  support::WorldFixture f([](runtime::WorldConfig& c) { c.content_dir = HAUNTED_CONTENT_DIR; });
  app::register_all_components();
  // Registered before the scene is opened, because the scene text refers to the class by this
  // name.
  support::WorldFixture::register_class<BlowCounter>("BlowCounter");
  f.open(R"({"format": 1, "objects": [
    {"name": "Counter", "components": [{"class": "BlowCounter"}]},
    {"name": "Enemy", "components": [
      {"class": "Animator", "fields": {"controller": "Butcher", "layerWeights": [1, 0, 0]}},
      {"class": "EnemyAttackHit", "fields": {"onAttackHit": [
        {"target": "Counter", "component": "BlowCounter", "operation": "count"}]}}]}]})");
  auto& anim = f.component<platform::Animator>("Enemy");
  auto& counter = f.component<BlowCounter>("Counter");
  // Two seconds without "attack" come first, so a blow that fires while the enemy merely stands
  // about is caught.
  support::advance_scaled(f.world(), 2.0);
  EXPECT_EQ(counter.blows, 0);
  anim.set_bool("attack", true);
  // The scene starts layer 2 at weight 0, so the test raises it along with the flag.
  anim.set_layer_weight(2, 1.0f);
  support::advance_scaled(f.world(), 0.5);
  EXPECT_EQ(counter.blows, 0) << "the blow lands into the strike, not at its start";
  // Long enough for a repeating strike to land many times while "attack" stays set, which makes
  // the count of one meaningful.
  support::advance_scaled(f.world(), 10.0);
  EXPECT_EQ(counter.blows, 1);
  // A new attack after the flag was cleared strikes again.
  anim.set_bool("attack", false);
  // The flag stays down for half a second before it is set again, giving the controller frames in
  // which to see it cleared.
  support::advance_scaled(f.world(), 0.5);
  anim.set_bool("attack", true);
  support::advance_scaled(f.world(), 3.0);
  // The counter is never reset, so 2 means one blow from each of the two attacks.
  EXPECT_EQ(counter.blows, 2);
}

TEST(EnemyController, SleepsWhenToldAndGetsUpWhenReadyToAttack) {
  support::WorldFixture f([](runtime::WorldConfig& c) { c.content_dir = HAUNTED_CONTENT_DIR; });
  app::register_all_components();
  f.open(R"({"format": 1, "objects": [
    {"name": "Enemy", "components": [{"class": "Animator", "fields": {"controller": "Butcher"}}]}]})");
  auto& anim = f.component<platform::Animator>("Enemy");
  anim.set_bool("sleep", true);
  support::advance_scaled(f.world(), 1.0);
  EXPECT_EQ(anim.current_state_name(0), "Sleep");
  // "sleep" is still set here: "ready" alone takes the enemy from Sleep to Stirring, and no
  // further within this second.
  anim.set_bool("ready", true);
  support::advance_scaled(f.world(), 1.0);
  EXPECT_EQ(anim.current_state_name(0), "Stirring");
  // The three flags change together between two frames, so the controller never sees a mixture of
  // old and new values. "ready" and "ReadyToAttack" are separate parameters.
  anim.set_bool("sleep", false);
  anim.set_bool("ready", false);
  anim.set_bool("ReadyToAttack", true);
  support::advance_scaled(f.world(), 3.0);
  EXPECT_EQ(anim.current_state_name(0), "Locomotion");
  anim.set_trigger("Die");
  support::advance_scaled(f.world(), 3.0);
  EXPECT_EQ(anim.current_state_name(0), "Dead");
}

}  // namespace
