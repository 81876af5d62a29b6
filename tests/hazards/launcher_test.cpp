// The launcher: its schedule (first launch 2 s after it starts, then one a
// second), the draw between its two projectiles, each put at its launch point
// before it comes on, and the enemy's wider sphere in the hammer level.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <vector>

#include "flow/GameManager.h"
#include "hazards/AttackObjects.h"
#include "hazards/hazards_fixture.h"
#include "platform/colliders.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/transform.h"
#include "support/world_fixture.h"

namespace {

using hazards_test::HazardsWorld;
using nlohmann::json;

// Notes each activation of its projectile (when, where it stood), then on its
// next frame carries it far away and switches it off, as a projectile that
// flew off and vanished, so that every launch switches one on.
class LaunchProbe : public platform::Component {
 public:
  struct Launch {
    double time;
    int index;
    platform::Vec3 position;
  };
  static std::vector<Launch> launches;
  int index = 0;
  void on_enable() override { launches.push_back({platform::clock().time(), index, transform().position()}); }
  void on_frame() override {
    transform().set_position({100, 0, 100});
    game_object().set_active(false);
  }
  static void describe(platform::ClassBuilder<LaunchProbe>& c) { c.field("index", &LaunchProbe::index); }
};
std::vector<LaunchProbe::Launch> LaunchProbe::launches;

json probes() {
  support::WorldFixture::register_class<LaunchProbe>("LaunchProbe");
  return json::array({{{"class", "LaunchProbe"}}});
}

class Launcher : public ::testing::Test {
 protected:
  void SetUp() override { LaunchProbe::launches.clear(); }
};

TEST_F(Launcher, FirstLaunchTwoSecondsAfterItStartsThenOneEverySecond) {
  HazardsWorld g(9, hazards_test::hazards_scene(9, probes()));
  g.projectile(1).need_component<LaunchProbe>().index = 1;
  const double start = g.start_launcher();
  g.advance_scaled(2.0 - 0.03);
  EXPECT_TRUE(LaunchProbe::launches.empty());
  g.advance_scaled(0.03 + 6.0);
  ASSERT_EQ(LaunchProbe::launches.size(), 7u);
  int drawn[2] = {0, 0};
  for (std::size_t k = 0; k < LaunchProbe::launches.size(); ++k) {
    EXPECT_NEAR(LaunchProbe::launches[k].time, start + 2.0 + static_cast<double>(k), 1e-6) << "launch " << k;
    ++drawn[LaunchProbe::launches[k].index];
  }
  // The seeded draw picks both over seven launches (a fixed seed: this is
  // what it drew, not a hope about chance).
  EXPECT_GT(drawn[0], 0);
  EXPECT_GT(drawn[1], 0);
}

TEST_F(Launcher, EachProjectileComesOnAtItsOwnLaunchPointNotWhereItVanished) {
  HazardsWorld g(9, hazards_test::hazards_scene(9, probes()));
  g.projectile(1).need_component<LaunchProbe>().index = 1;
  g.start_launcher();
  g.advance_scaled(12.0);
  ASSERT_GE(LaunchProbe::launches.size(), 10u);
  auto& launcher = g.object(g.launcher_path()).need_component<game::AttackObjects>();
  EXPECT_EQ(launcher.itemNo, LaunchProbe::launches.back().index);
  for (const auto& l : LaunchProbe::launches) {
    const platform::Vec3 expected = hazards_test::launch_point[l.index];
    EXPECT_LT(glm::length(l.position - expected), 1e-5f) << "launch of P" << l.index << " at " << l.time;
  }
}

TEST_F(Launcher, StopsLaunchingWhileTimeIsFrozen) {
  HazardsWorld g(9, hazards_test::hazards_scene(9, probes()));
  g.start_launcher();
  g.advance_scaled(2.5);
  ASSERT_EQ(LaunchProbe::launches.size(), 1u);
  g.world().clock().set_time_scale(0.0f);
  g.world().step_frames(200);
  EXPECT_EQ(LaunchProbe::launches.size(), 1u);
}

struct RadiusCase {
  int level;
  float radius;
};

TEST_F(Launcher, WidensTheEnemysSphereToTenAsItStartsInTheHammerLevelOnly) {
  for (const RadiusCase c : {RadiusCase{9, 10.0f}, RadiusCase{3, 4.0f}, RadiusCase{0, 4.0f}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    HazardsWorld g(c.level, hazards_test::hazards_scene(c.level, probes()));
    auto& sphere = g.object("World/Butcher").need_component<platform::SphereCollider>();
    g.world().step();  // the game manager starts: the level content comes on
    EXPECT_EQ(sphere.radius, 4.0f);
    g.start_launcher();
    EXPECT_EQ(sphere.radius, c.radius);
  }
}

TEST_F(Launcher, WithoutItsSecondLaunchPointTheLaunchIsLoggedAndTheFrameGoesOn) {
  json scene = hazards_test::hazards_scene(9, probes());
  // Levels/Level9/Launcher: the launcher added last to level 9's content.
  json& launcher = scene["objects"][0]["children"][0]["children"][9]["children"].back();
  launcher["components"][0]["fields"]["positions"].erase(1);
  flow_test::GameplayWorld g(9, 9, scene);
  g.object("World/Levels/Level9/Launcher/Projectiles/P1").need_component<LaunchProbe>().index = 1;
  g.world().step_frames(2);
  g.advance_scaled(10.0);
  // Whenever child 1 is drawn the launch stops at the missing entry; child 0 still flies.
  EXPECT_TRUE(g.log_contains("index 1 outside an array of 1"));
  bool launched_zero = false;
  for (const auto& l : LaunchProbe::launches) {
    EXPECT_EQ(l.index, 0);
    launched_zero = true;
  }
  EXPECT_TRUE(launched_zero);
}

}  // namespace
