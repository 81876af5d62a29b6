// The projectile: its course at the head from its launch point, the hits on
// the player (1 and 2 count, 3 is the damage death, later ones change
// nothing), the blood overlay for a second, and its switching off 5 s after
// touching a wall or 6 s after touching the player, ready to be relaunched.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "hazards/Bullet.h"
#include "hazards/hazards_fixture.h"
#include "platform/colliders.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/rigidbody.h"
#include "platform/services.h"
#include "platform/transform.h"
#include "player/PlayerDamage.h"
#include "support/world_fixture.h"

namespace {

using game::Bullet;
using game::GameManager;
using hazards_test::HazardsWorld;
using nlohmann::json;
using platform::Vec3;

Vec3 course_from(int i) {
  return glm::normalize(hazards_test::head_position - hazards_test::launch_point[i]) * hazards_test::projectile_speed;
}

// Notes, on the object it sits on, when each projectile first touched it.
class TouchProbe : public platform::Component {
 public:
  struct Touch {
    double time;
    std::string by;
  };
  std::vector<Touch> touches;
  void on_trigger_enter(platform::Collider& other) override {
    touches.push_back({platform::clock().time(), other.game_object().name()});
  }
  double first_by(const std::string& name) const {
    for (const auto& t : touches) {
      if (t.by == name) return t.time;
    }
    return -1.0;
  }
  static void describe(platform::ClassBuilder<TouchProbe>&) {}
};

// Sits after the Bullet on a projectile: notes where it stood and the course
// it was given each time it came on.
class CourseProbe : public platform::Component {
 public:
  struct Launch {
    double time;
    Vec3 position;
    Vec3 velocity;
  };
  std::vector<Launch> launches;
  void on_enable() override {
    launches.push_back({platform::clock().time(), transform().position(),
                        game_object().need_component<platform::Rigidbody>().velocity});
  }
  static void describe(platform::ClassBuilder<CourseProbe>&) {}
};

json& world_child(json& scene, const std::string& name) {
  for (json& c : scene["objects"][0]["children"]) {
    if (c["name"] == name) return c;
  }
  throw std::logic_error("no World/" + name);
}

json probed_scene(int level) {
  support::WorldFixture::register_class<TouchProbe>("TouchProbe");
  support::WorldFixture::register_class<CourseProbe>("CourseProbe");
  json components = hazards_test::bullet_components();
  components.push_back({{"class", "CourseProbe"}});
  json scene = hazards_test::hazards_scene(level, components);
  world_child(scene, "PlayerBody")["components"].push_back({{"class", "TouchProbe"}});
  world_child(scene, "Wall")["components"].push_back({{"class", "TouchProbe"}});
  return scene;
}

struct Flight {
  HazardsWorld g{9, probed_scene(9)};
  Flight() { g.start_launcher(); }
  TouchProbe& touched(const char* what) { return g.object(std::string("World/") + what).need_component<TouchProbe>(); }
  /// Steps until projectile `i` is switched off; the time of that frame.
  double time_switched_off(int i, double within) {
    const double end = g.world().clock().time() + within;
    while (g.projectile(i).active_self() && g.world().clock().time() < end) g.world().step();
    EXPECT_FALSE(g.projectile(i).active_self());
    return g.world().clock().time();
  }
  /// Steps until projectile `i` has touched `what`; the time of that touch.
  double first_touch(int i, const char* what, double within) {
    const std::string name = "P" + std::to_string(i);
    const double end = g.world().clock().time() + within;
    while (touched(what).first_by(name) < 0 && g.world().clock().time() < end) g.world().step();
    EXPECT_GE(touched(what).first_by(name), 0.0) << name << " never touched " << what;
    return touched(what).first_by(name);
  }
  /// The projectile launched first (the seeded draw decides which).
  int first_launched() {
    g.advance_scaled(2.0);
    const bool zero = g.projectile(0).active_self();
    EXPECT_NE(zero, g.projectile(1).active_self()) << "one projectile at the first launch";
    return zero ? 0 : 1;
  }
};

TEST(Projectile, SetsOffFromItsLaunchPointStraightAtTheHead) {
  Flight f;
  const int i = f.first_launched();
  auto& bullet = f.g.projectile(i).need_component<Bullet>();
  EXPECT_EQ(bullet.target.get(), GameManager::instance->head.get());
  EXPECT_LT(glm::length(bullet.moveDirection - course_from(i)), 1e-4f);
  const auto& launch = f.g.projectile(i).need_component<CourseProbe>().launches.at(0);
  EXPECT_LT(glm::length(launch.position - hazards_test::launch_point[i]), 1e-5f);
  EXPECT_LT(glm::length(launch.velocity - course_from(i)), 1e-4f);
  // Carried by its body: half a second on it is 2.5 units along its course.
  f.g.advance_scaled(0.5);
  const Vec3 expected = hazards_test::launch_point[i] + course_from(i) * 0.5f;
  EXPECT_LT(glm::length(f.g.projectile(i).transform().position() - expected), 0.11f);
}

TEST(Projectile, GoesOffSixSecondsAfterTouchingThePlayer) {
  Flight f;
  const int i = f.first_launched();
  const double touch = f.first_touch(i, "PlayerBody", 3.0);
  EXPECT_EQ(GameManager::instance->collisionCount, 1);
  EXPECT_NEAR(f.time_switched_off(i, 7.0) - touch, 6.0, 1e-6);
}

TEST(Projectile, GoesOffFiveSecondsAfterTouchingAWallAndPassesThroughIt) {
  Flight f;
  f.g.object("World/Wall").set_active(true);
  const int i = f.first_launched();
  const double wall = f.first_touch(i, "Wall", 3.0);
  // Not stopped by the wall: it flies on into the player.
  const double player = f.first_touch(i, "PlayerBody", 3.0);
  EXPECT_GT(player, wall);
  EXPECT_NEAR(f.time_switched_off(i, 6.0) - wall, 5.0, 1e-6);
}

// Every launch after the projectile went off puts it at its launch point
// first, so it sets off at the head again and not away from it.
TEST(Projectile, EachRelaunchSetsOffFromTheLaunchPointAtTheHead) {
  Flight f;
  f.g.advance_scaled(30.0);
  for (int i = 0; i < 2; ++i) {
    const auto& launches = f.g.projectile(i).need_component<CourseProbe>().launches;
    EXPECT_GE(launches.size(), 2u) << "P" << i << " relaunched";
    for (const auto& l : launches) {
      EXPECT_LT(glm::length(l.position - hazards_test::launch_point[i]), 1e-5f) << "P" << i << " at " << l.time;
      EXPECT_LT(glm::length(l.velocity - course_from(i)), 1e-4f) << "P" << i << " at " << l.time;
    }
  }
}

// Hits delivered by hand, on a projectile switched on before the first launch
// and held still, so that only these hits count.
struct Hits {
  HazardsWorld g{9};
  Bullet* bullet = nullptr;
  Hits() {
    g.world().step_frames(2);  // the level's content and the damage death have started
    for (int i = 0; i < 2; ++i) g.projectile(i).need_component<Bullet>().moveSpeed = 0.0f;
    g.projectile(0).set_active(true);
    bullet = &g.projectile(0).need_component<Bullet>();
  }
  void hit(platform::Collider& by) {
    platform::guarded(bullet, "on_trigger_enter", [&] { bullet->on_trigger_enter(by); });
  }
  bool dead() { return game::PlayerDamage::instance->Die; }
  std::size_t level_failed_interstitials() {
    std::size_t n = 0;
    for (const auto& r : g.world().ads().requests()) n += r.kind == "interstitial" ? 1 : 0;
    return n;
  }
};

TEST(ProjectileHits, OneAndTwoCountTheThirdStartsTheDamageDeathAndLaterOnesNoOther) {
  Hits h;
  const struct {
    int count;
    bool dead;
  } after[] = {{1, false}, {2, false}, {3, true}, {4, true}, {5, true}};
  for (const auto& expected : after) {
    SCOPED_TRACE(testing::Message() << "hit " << expected.count);
    h.hit(h.g.player_body());
    EXPECT_EQ(GameManager::instance->collisionCount, expected.count);
    EXPECT_EQ(h.dead(), expected.dead);
    EXPECT_EQ(h.g.world().preferences().get_int("CurrentLevel"), 9);
  }
  // One damage death: one game-over sequence, one level-failed interstitial.
  h.g.advance_scaled(4.5);
  EXPECT_TRUE(h.g.active("HUD/GameOver"));
  EXPECT_EQ(h.level_failed_interstitials(), 1u);
  std::size_t hits_logged = 0;
  for (const auto& line : h.g.world().log().lines()) hits_logged += line.text == "Hit" ? 1 : 0;
  EXPECT_EQ(hits_logged, 5u);
}

TEST(ProjectileHits, AnotherTagCountsNothingAndShowsNoBlood) {
  Hits h;
  h.hit(h.g.wall());
  EXPECT_EQ(GameManager::instance->collisionCount, 0);
  EXPECT_FALSE(h.g.blood().active_self());
  EXPECT_FALSE(h.g.log_contains("Hit"));
}

TEST(ProjectileHits, TheBloodShowsForOneSecondAfterAHit) {
  Hits h;
  h.hit(h.g.player_body());
  EXPECT_TRUE(h.g.blood().active_self());
  h.g.advance_scaled(0.98);
  EXPECT_TRUE(h.g.blood().active_self());
  h.g.advance_scaled(0.02);
  EXPECT_FALSE(h.g.blood().active_self());
}

// Two hits half a second apart: the first routine takes the blood off 1 s
// after the first hit; the second one's switch-off later changes nothing.
TEST(ProjectileHits, WithTwoHitsHalfASecondApartTheBloodGoesOffOneSecondAfterTheFirst) {
  Hits h;
  h.hit(h.g.player_body());
  h.g.advance_scaled(0.5);
  h.hit(h.g.player_body());
  h.g.advance_scaled(0.48);
  EXPECT_TRUE(h.g.blood().active_self());
  h.g.advance_scaled(0.02);
  EXPECT_FALSE(h.g.blood().active_self());
  h.g.advance_scaled(0.6);
  EXPECT_FALSE(h.g.blood().active_self());
}

}  // namespace

// Touches delivered by hand at given times; the projectile goes off at the
// earliest of their switch-offs (5 s after anything else, 6 s after the
// player), and a flight through many walls holds one routine for them.
struct TouchSequence {
  const char* name;
  std::vector<std::pair<double, bool>> touches;  // seconds after the first; the player?
  double off_after;                              // seconds after the first touch
  std::size_t routines;                          // held after the last touch
};
void PrintTo(const TouchSequence& c, std::ostream* os) { *os << c.name; }

class ProjectileTouches : public ::testing::TestWithParam<TouchSequence> {};

TEST_P(ProjectileTouches, GoOffAtTheEarliestSwitchOffWithOneRoutineForTheWalls) {
  const TouchSequence& c = GetParam();
  Hits h;
  const double first = h.g.world().clock().time();
  for (const auto& [at, player] : c.touches) {
    h.g.advance_scaled(at - (h.g.world().clock().time() - first));
    h.hit(player ? h.g.player_body() : h.g.wall());
  }
  EXPECT_EQ(h.bullet->routine_count(), c.routines);
  while (h.g.projectile(0).active_self() && h.g.world().clock().time() - first < 8.0) h.g.world().step();
  EXPECT_FALSE(h.g.projectile(0).active_self());
  EXPECT_NEAR(h.g.world().clock().time() - first, c.off_after, 0.03);
}

INSTANTIATE_TEST_SUITE_P(
    Flights, ProjectileTouches,
    ::testing::Values(
        TouchSequence{"ManyWalls", {{0.0, false}, {0.5, false}, {1.0, false}, {1.5, false}, {2.0, false}}, 5.0, 1},
        TouchSequence{"WallThenPlayer", {{0.0, false}, {0.5, true}}, 5.0, 2},
        TouchSequence{"PlayerThenWallSoon", {{0.0, true}, {0.5, false}}, 5.5, 2},
        TouchSequence{"PlayerThenWallLate", {{0.0, true}, {1.5, false}}, 6.0, 2},
        TouchSequence{"PlayerThenWallsLate", {{0.0, true}, {1.5, false}, {2.0, false}, {2.5, false}}, 6.0, 2}),
    [](const ::testing::TestParamInfo<TouchSequence>& p) { return std::string(p.param.name); });
