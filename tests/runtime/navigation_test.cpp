// Agents on a baked navigation mesh: paths around walls, destinations off
// the mesh, crowds that avoid each other, the agent's following switches,
// and the mesh file's refusals (missing, stale, damaged).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "platform/navigation_agent.h"
#include "runtime/navmesh_asset.h"
#include "runtime/scene_loader.h"
#include "support/navmesh_damage.h"
#include "support/world_fixture.h"

namespace {

using platform::NavigationAgent;
using platform::Vec3;

// A 20 x 20 floor with a wall across its middle (x = 0, z from -7 to 7):
// from one side to the other an agent goes round one of its ends.
std::string walled_room(const std::string& agents, const std::string& wall_position = "[0, 1.5, 0]",
                        const std::string& wall_size = "[0.4, 3, 14]") {
  // The floor is centred at y -0.1 and 0.2 thick, so its top lies at y 0. It reaches z 10 while
  // the default wall ends at z 7, which leaves a gap of 3 units at each end. Extra objects are
  // spliced in as text after the trigger.
  return R"({"format": 1, "name": "Walled", "objects": [
    {"name": "Floor", "position": [0, -0.1, 0], "components": [{"class": "BoxCollider", "fields": {"size": [20, 0.2, 20]}}]},
    {"name": "Wall", "position": )" +
         wall_position + R"(, "components": [{"class": "BoxCollider", "fields": {"size": )" + wall_size + R"(}}]},
    {"name": "Trigger", "position": [5, 0.5, 5], "components": [{"class": "BoxCollider", "fields": {"size": [3, 1, 3], "isTrigger": true}}]})" +
         agents + "]}";
}

// Returns one object with a leading comma, so that calls can be joined with + and appended to the
// room's list. The fields argument is the inside of a JSON object; when empty it gives {}.
std::string agent(const std::string& name, Vec3 at, const std::string& fields = "") {
  // %g prints a float in at most 12 characters, so three of them with brackets and separators take
  // 42 and fit.
  char pos[64];
  std::snprintf(pos, sizeof pos, "[%g, %g, %g]", static_cast<double>(at.x), static_cast<double>(at.y),
                static_cast<double>(at.z));
  return R"(, {"name": ")" + name + R"(", "position": )" + pos +
         R"(, "components": [{"class": "NavigationAgent", "fields": {)" + fields + "}}]}";
}

// Height is left out because an agent's y may differ slightly from that of the point it was sent
// to.
float horizontal(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// Writes the scene "Walled" into the fixture's content and bakes its mesh beside it.
void write_and_bake(support::WorldFixture& w, const std::string& json) {
  // The scene goes to disk first and is loaded back from there, so the mesh is baked from the same
  // file that the world opens later. The function returns void because the ASSERT macros leave by
  // a plain return.
  w.write_scene("Walled", json);
  runtime::SceneLoadResult loaded = runtime::load_scene(w.world().content_dir(), "Walled");
  ASSERT_TRUE(loaded.ok()) << loaded.error_text();
  runtime::NavMeshBake bake;
  std::string error;
  // The empty braces stand for the default bake settings. A scene with a "navigation" block needs
  // its own settings passed instead, or its mesh counts as stale.
  ASSERT_TRUE(runtime::bake_navmesh(runtime::collect_nav_geometry(loaded.scene->roots), {}, bake, error)) << error;
  ASSERT_TRUE(runtime::write_navmesh_file(runtime::navmesh_file(w.world().content_dir(), "Walled"), bake, error))
      << error;
}

class NavigationTest : public ::testing::Test {
 protected:
  // The mesh must be on disk before the world steps, since it is picked up in the scene's first
  // frame and not by open_scene. Tests therefore step once before they give a destination.
  void bake_and_open(const std::string& json) {
    write_and_bake(f, json);
    ASSERT_TRUE(f.world().open_scene("Walled"));
  }
  NavigationAgent& agent_of(const char* path) { return f.component<NavigationAgent>(path); }
  Vec3 position_of(const char* path) { return f.object(path).transform().position(); }

  support::WorldFixture f;
};

TEST_F(NavigationTest, AnAgentReachesADestinationBehindAWallByGoingRoundIt) {
  bake_and_open(walled_room(agent("Walker", {-5, 0, 0})));
  NavigationAgent& walker = agent_of("Walker");
  // Loads the mesh; without this frame there would be nothing to plan a path on.
  f.world().step();
  ASSERT_TRUE(walker.set_destination({5, 0, 0}));
  float widest = 0.0f;
  // Ends on arrival or after 500 frames, so an agent that gets stuck fails the check below instead
  // of looping for ever.
  for (int frame = 0; frame < 500 && horizontal(position_of("Walker"), {5, 0, 0}) > 0.1f; ++frame) {
    f.world().step();
    const Vec3 p = position_of("Walker");
    widest = std::max(widest, std::abs(p.z));
    // These bounds are the wall's own footprint: 0.4 wide and 14 long, centred on the origin. The
    // straight line from x -5 to x 5 would cross it at z 0.
    ASSERT_FALSE(std::abs(p.x) < 0.2f && std::abs(p.z) < 7.0f) << "walked through the wall at z " << p.z;
  }
  EXPECT_LT(horizontal(position_of("Walker"), {5, 0, 0}), 0.1f);
  EXPECT_GT(widest, 7.0f) << "the path should pass an end of the wall";
  // The loop stops as soon as the agent is within 0.1. One more second lets it settle, drop its
  // path and come to rest.
  support::advance_scaled(f.world(), 1.0);
  EXPECT_LT(horizontal(position_of("Walker"), {5, 0, 0}), 0.05f);
  EXPECT_FALSE(walker.has_path());
  EXPECT_EQ(f.log_count("navigation mesh refused"), 0u);
  EXPECT_LT(glm::length(walker.velocity), 0.1f);
}

TEST_F(NavigationTest, AChaseFollowsADestinationMovedEveryFrameEvenWhenItSlipsBehindAWall) {
  // A thin wall, within one column of cells: the mesh's edges on either side
  // (x = -0.4 and 0.5) lie less than a unit apart.
  bake_and_open(walled_room(agent("Hunter", {-5, 0, -5}), "[0.05, 1.5, 0]", "[0.02, 3, 14]"));
  NavigationAgent& hunter = agent_of("Hunter");
  f.world().step();
  // The quarry walks up beside the wall at 2 units/s, then steps across it.
  Vec3 quarry{-3, 0, -3};
  // The band runs from x -0.25 to 0.35, inside the mesh edges at -0.4 and 0.5, so an agent
  // standing at either edge is not counted. Stopping at z 6.5 leaves room for rounding the wall's
  // ends at 7.
  auto walked_into_wall = [&] {
    const Vec3 p = position_of("Hunter");
    return std::abs(p.x - 0.05f) < 0.3f && std::abs(p.z) < 6.5f;
  };
  for (int frame = 0; frame < 400; ++frame) {
    // The quarry has about 3.97 units to go at 0.04 a frame, so it stands still after 100 frames
    // and the hunter has the other 300 to close in.
    quarry = platform::move_towards(quarry, {-0.4f, 0, 0}, 2.0f * 0.02f);
    hunter.set_destination(quarry);
    f.world().step();
    ASSERT_FALSE(walked_into_wall());
  }
  EXPECT_LT(horizontal(position_of("Hunter"), {-0.4f, 0, 0}), 0.2f);
  // A jump of 0.9 units in a straight line, but more than 14 on foot: to an end of the wall and
  // back. A hunter that merely slid toward the nearest point would stay on the near side.
  quarry = {0.5f, 0, 0};
  for (int frame = 0; frame < 600; ++frame) {
    hunter.set_destination(quarry);
    f.world().step();
    ASSERT_FALSE(walked_into_wall());
  }
  EXPECT_LT(horizontal(position_of("Hunter"), {0.5f, 0, 0}), 0.2f) << "did not go round to the far side";
}

TEST_F(NavigationTest, ADestinationOffTheMeshLogsOnceAndKeepsThePathInHand) {
  bake_and_open(walled_room(agent("Walker", {-5, 0, -8})));
  NavigationAgent& walker = agent_of("Walker");
  f.world().step();
  ASSERT_TRUE(walker.set_destination({-5, 0, 8}));
  for (int frame = 0; frame < 20; ++frame) {
    // The floor ends at 10, so this point is far outside. Each refusal returns false and must
    // leave the earlier path to z 8 in place, which the arrival check below proves.
    EXPECT_FALSE(walker.set_destination({40, 0, 40}));  // the enemy asks every frame
    f.world().step();
  }
  EXPECT_EQ(f.log_count("is off the navigation mesh"), 1u);
  EXPECT_EQ(f.log_count("destination (40.00, 0.00, 40.00)"), 1u);
  // The walk from z -8 to z 8 is 16 units, without a wall in the way at x -5.
  support::advance_scaled(f.world(), 8.0);
  EXPECT_LT(horizontal(position_of("Walker"), {-5, 0, 8}), 0.2f);
  // A good destination clears the warning: the next bad one is told again.
  ASSERT_TRUE(walker.set_destination({-5, 0, 0}));
  walker.destination = {0, -30, 0};  // written as a field, applied by the update
  f.world().step();
  // The count covers the whole test: one line for the 20 refusals above and one for the field
  // written after a good destination.
  EXPECT_EQ(f.log_count("is off the navigation mesh"), 2u);
}

TEST_F(NavigationTest, TwoAgentsWalkingAtEachOtherStepAside) {
  // Head on along the same line, on the wall-free side of the room.
  bake_and_open(walled_room(agent("A", {3, 0, -6}) + agent("B", {9, 0, -6})));
  NavigationAgent& a = agent_of("A");
  NavigationAgent& b = agent_of("B");
  f.world().step();
  ASSERT_TRUE(a.set_destination({9, 0, -6}));
  ASSERT_TRUE(b.set_destination({3, 0, -6}));
  // Starts above any distance possible in the room, so the first frame replaces it.
  float closest = 100.0f;
  float sideways = 0.0f;
  for (int frame = 0; frame < 400; ++frame) {
    f.world().step();
    closest = std::min(closest, horizontal(position_of("A"), position_of("B")));
    // Both agents start on z -6, so adding 6 gives A's distance from the straight line.
    sideways = std::max(sideways, std::abs(position_of("A").z + 6.0f));
  }
  // The radii add up to 1.0; the bound allows a tenth of a unit of overlap. Both agents must also
  // arrive, so stepping aside and giving up would fail.
  EXPECT_GE(closest, 0.9f) << "two agents of radius 0.5 overlapped";
  EXPECT_GT(sideways, 0.2f) << "A never left the straight line";
  EXPECT_LT(horizontal(position_of("A"), {9, 0, -6}), 0.3f);
  EXPECT_LT(horizontal(position_of("B"), {3, 0, -6}), 0.3f);
}

TEST_F(NavigationTest, FollowingAndStoppingSwitchesDoWhatTheySay) {
  // One scene serves four agents. Three walk toward +x on lines at least 3 units apart, and Halted
  // has the other side of the wall to itself.
  bake_and_open(walled_room(agent("Stopper", {3, 0, -6}, R"("stoppingDistance": 2)") +
                            agent("Ghost", {3, 0, 3}, R"("updatePosition": false, "updateRotation": false)") +
                            agent("Turner", {3, 0, 6}) + agent("Halted", {-5, 0, -8})));
  f.world().step();
  ASSERT_TRUE(agent_of("Stopper").set_destination({9, 0, -6}));
  ASSERT_TRUE(agent_of("Ghost").set_destination({9, 0, 3}));
  ASSERT_TRUE(agent_of("Turner").set_destination({9, 0, 6}));
  ASSERT_TRUE(agent_of("Halted").set_destination({-5, 0, 8}));
  // Set after the destination, which the agent keeps while halted: clearing the flag later sends
  // it off without a new request.
  agent_of("Halted").isStopped = true;
  support::advance_scaled(f.world(), 1.0);
  EXPECT_GT(glm::length(agent_of("Ghost").desiredVelocity), 1.0f) << "an agent that moves nothing still steers";
  EXPECT_LT(horizontal(position_of("Ghost"), {3, 0, 3}), 1e-4f);
  // An object that has not been turned faces +z, so this shows that updateRotation false left the
  // heading alone.
  EXPECT_NEAR(f.object("Ghost").transform().forward().z, 1.0f, 1e-4f);
  EXPECT_GT(f.object("Turner").transform().forward().x, 0.9f) << "turned toward +x, its motion";
  EXPECT_LT(horizontal(position_of("Halted"), {-5, 0, -8}), 0.05f);
  support::advance_scaled(f.world(), 4.0);
  // With a stopping distance of 2 the agent should end about 2 units short of its goal. The lower
  // bound shows that it did not walk on to the point itself, and the path is gone because it
  // counts as arrived.
  const float short_by = horizontal(position_of("Stopper"), {9, 0, -6});
  EXPECT_GT(short_by, 1.0f);
  EXPECT_LE(short_by, 2.05f);
  EXPECT_FALSE(agent_of("Stopper").has_path());
  agent_of("Halted").isStopped = false;
  support::advance_scaled(f.world(), 8.0);
  EXPECT_LT(horizontal(position_of("Halted"), {-5, 0, 8}), 0.2f);
}

TEST_F(NavigationTest, AZeroVelocityAndAStopHaltTheAgentAtOnce) {
  // How a defeated enemy is stopped where it stands.
  bake_and_open(walled_room(agent("Walker", {3, 0, -6}, R"("speed": 4, "acceleration": 40)")));
  // At an acceleration of 40 the speed of 4 is reached in 0.1 s. After half a second the agent has
  // covered about 2 of its 6 units and is still at full speed, which the assertion below makes
  // sure of.
  NavigationAgent& walker = agent_of("Walker");
  f.world().step();
  ASSERT_TRUE(walker.set_destination({9, 0, -6}));
  support::advance_scaled(f.world(), 0.5);
  ASSERT_GT(glm::length(walker.velocity), 3.9f);
  // Sending the agent to where it stands replaces the old goal, and zeroing the velocity removes
  // the need to brake. One more 0.02 s frame at 4 units/s would move it 0.08, four times what is
  // allowed below.
  walker.set_destination(position_of("Walker"));
  walker.velocity = {0, 0, 0};
  walker.isStopped = true;
  const Vec3 at = position_of("Walker");
  f.world().step();
  EXPECT_LT(horizontal(position_of("Walker"), at), 0.02f);
  // A second look after a full second catches a slow drift or a restart that a single frame would
  // not show.
  support::advance_scaled(f.world(), 1.0);
  EXPECT_LT(horizontal(position_of("Walker"), at), 0.02f);
  EXPECT_LT(glm::length(walker.velocity), 1e-3f);
}

TEST_F(NavigationTest, FieldsThatAreNotNumbersAreToldOnceAndNeverReachTheObject) {
  bake_and_open(walled_room(agent("Speedy", {3, 0, -6}) + agent("Pushed", {3, 0, 6})));
  f.world().step();
  ASSERT_TRUE(agent_of("Speedy").set_destination({9, 0, -6}));
  ASSERT_TRUE(agent_of("Pushed").set_destination({9, 0, 6}));
  agent_of("Speedy").speed = NAN;
  for (int frame = 0; frame < 50; ++frame) {
    // The bad velocity and destination are given again in all 50 frames, yet each may be logged
    // just once.
    agent_of("Pushed").velocity = {NAN, 0, 0};
    EXPECT_FALSE(agent_of("Pushed").set_destination({NAN, 0, 0}));
    f.world().step();
  }
  for (const char* name : {"Speedy", "Pushed"}) {
    const Vec3 p = position_of(name);
    // Finiteness is tested for each coordinate, so a NaN that reached the transform is reported
    // here under the agent's name.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << name;
  }
  EXPECT_LT(horizontal(position_of("Speedy"), {3, 0, -6}), 0.05f) << "a speed that is not a number counts as 0";
  EXPECT_EQ(f.log_count("'Speedy': speed, acceleration, radius or height is not a number"), 1u);
  EXPECT_EQ(f.log_count("'Pushed': velocity is not a number"), 1u);
  EXPECT_EQ(f.log_count("'Pushed': destination (nan, 0.00, 0.00) is off the navigation mesh"), 1u);
  // Putting a number back is enough: the destination given before the speed went bad still holds,
  // and the agent walks there without a new request.
  agent_of("Speedy").speed = 3.5f;
  support::advance_scaled(f.world(), 3.0);
  EXPECT_LT(horizontal(position_of("Speedy"), {9, 0, -6}), 0.1f);
}

TEST_F(NavigationTest, ASceneChangeBringsTheNewScenesMeshAndKeptAgentsJoinIt) {
  write_and_bake(f, walled_room(agent("Walker", {-5, 0, 0})));
  ASSERT_TRUE(f.world().open_scene("Walled"));
  // Walker outlives the scene it was loaded with, so it meets the new mesh while holding a
  // destination from the old one.
  platform::keep_across_scenes(f.object("Walker"));
  f.world().step();
  ASSERT_TRUE(agent_of("Walker").set_destination({5, 0, 5}));
  // The yard: one floor far from the room's, so only its own mesh serves.
  f.write_scene("Yard", R"({"format": 1, "name": "Yard", "objects": [{"name": "Ground", "position": [100, -0.1, 0],
      "components": [{"class": "BoxCollider", "fields": {"size": [20, 0.2, 20]}}]}]})");
  // The yard is baked step by step here because write_and_bake works on the scene name "Walled".
  runtime::SceneLoadResult yard = runtime::load_scene(f.world().content_dir(), "Yard");
  ASSERT_TRUE(yard.ok());
  runtime::NavMeshBake bake;
  std::string error;
  ASSERT_TRUE(runtime::bake_navmesh(runtime::collect_nav_geometry(yard.scene->roots), {}, bake, error)) << error;
  ASSERT_TRUE(runtime::write_navmesh_file(runtime::navmesh_file(f.world().content_dir(), "Yard"), bake, error));
  f.world().step();
  f.world().load("Yard");
  f.world().step();
  f.world().step();
  EXPECT_EQ(f.world().navigation().mesh_scene(), "Yard");
  // It stood where the room was, off the yard's mesh, until put on it.
  EXPECT_EQ(f.log_count("'Walker': position (-5.00, 0.05, 0.00) is off the navigation mesh of 'Yard'"), 1u);
  // The yard's floor is centred on x 100 and 20 wide, so x 95 is on it. Moving the object is all
  // it takes for its agent to join the mesh.
  f.object("Walker").transform().set_position({95, 0, 0});
  f.world().step();
  // The room's point, asked again, is sought on the yard's mesh, which does not reach it.
  EXPECT_FALSE(agent_of("Walker").set_destination({5, 0, 5}));
  ASSERT_TRUE(agent_of("Walker").set_destination({105, 0, 5}));
  support::advance_scaled(f.world(), 5.0);
  EXPECT_LT(horizontal(position_of("Walker"), {105, 0, 5}), 0.1f);
  // Neither scene's mesh was refused along the way, so the log line about the position came from
  // the agent alone.
  EXPECT_EQ(f.log_count("navigation mesh refused"), 0u);
}

TEST_F(NavigationTest, AnObjectMovedByTheGameTakesItsAgentAlong) {
  bake_and_open(walled_room(agent("Walker", {-5, 0, -8}) + agent("Outside", {30, 0, 0})));
  f.world().step();
  // The object jumps to the other side of the wall, and the destination is given before any frame
  // has run. The request has to work from the new place, not from where the agent last stood.
  f.object("Walker").transform().set_position({6, 0, 6});  // a spawn point, say
  ASSERT_TRUE(agent_of("Walker").set_destination({6, 0, 2}));
  f.world().step();
  // Pushed aside while walking: it carries on from where the push left it.
  const Vec3 before = position_of("Walker");
  // The walk runs along -z, so a push along x is not undone by the walking itself. The next check
  // would fail if the agent pulled the object back to its own line.
  f.object("Walker").transform().set_position(before + Vec3{0.3f, 0, 0});
  f.world().step();
  EXPECT_NEAR(position_of("Walker").x, before.x + 0.3f, 0.05f);
  support::advance_scaled(f.world(), 3.0);
  EXPECT_LT(horizontal(position_of("Walker"), {6, 0, 2}), 0.1f);
  // Walked by a script a step a frame (the cat sent running): the agent goes along.
  for (int frame = 0; frame < 60; ++frame) {
    auto& t = f.object("Walker").transform();
    // Steps of 0.2 cover the 8 units to z -6 in about 40 of the 60 frames. The target takes the
    // object's own y, so the script does not change its height.
    t.set_position(platform::move_towards(t.position(), {6, t.position().y, -6}, 10.0f * 0.02f));
    f.world().step();
  }
  EXPECT_LT(horizontal(position_of("Walker"), {6, 0, -6}), 0.3f);
  // Pushed through the wall: placed afresh on the far side.
  f.object("Walker").transform().set_position({-0.7f, 0, -5});
  f.world().step();
  EXPECT_LT(horizontal(position_of("Walker"), {-0.7f, 0, -5}), 0.1f);
  // Warped: there at once, on the mesh, with no path left to walk.
  ASSERT_TRUE(agent_of("Walker").set_destination({6, 0, 6}));
  EXPECT_TRUE(agent_of("Walker").warp({-8, 3, -8}));
  // No frame runs between the warp and this check, so the transform has to be moved by the call
  // itself. The height of 3 is dropped: the agent lands on the floor near y 0.
  EXPECT_LT(horizontal(position_of("Walker"), {-8, 0, -8}), 1e-3f);
  EXPECT_NEAR(position_of("Walker").y, 0.0f, 0.1f);
  EXPECT_FALSE(agent_of("Walker").has_path());
  // Ten frames show that the destination given before the warp no longer pulls the agent.
  f.world().step_frames(10);
  EXPECT_LT(horizontal(position_of("Walker"), {-8, 0, -8}), 1e-3f);

  // Placed off the mesh: told once; sent somewhere, it goes there once put on the mesh.
  EXPECT_EQ(f.log_count("NavigationAgent on 'Outside': position (30.00, 0.00, 0.00) is off the navigation mesh"), 1u);
  // The call returns false because the agent is off the mesh, but the goal is kept: once the
  // object is put at z 4 it walks to z 8 unasked.
  EXPECT_FALSE(agent_of("Outside").set_destination({-5, 0, 8}));
  f.world().step_frames(5);
  EXPECT_LT(horizontal(position_of("Outside"), {30, 0, 0}), 1e-4f);
  f.object("Outside").transform().set_position({-5, 0, 4});
  support::advance_scaled(f.world(), 3.0);
  EXPECT_LT(horizontal(position_of("Outside"), {-5, 0, 8}), 0.1f);
  EXPECT_EQ(f.log_count("is off the navigation mesh"), 1u);

  Vec3 nearest;
  // The search reaches 2 units from the point. The first point is 1 above the floor and finds it;
  // the second lies 20 beyond the floor's edge and finds nothing.
  EXPECT_TRUE(f.world().navigation().sample_position({-5, 1, 4.5f}, 2.0f, nearest));
  EXPECT_NEAR(nearest.y, 0.0f, 0.2f);
  EXPECT_FALSE(f.world().navigation().sample_position({30, 0, 0}, 2.0f, nearest));
}

TEST_F(NavigationTest, AMeshThatIsMissingStaleOrDamagedIsRefusedInOneLine) {
  struct Case {
    const char* name;
    // Called after a good mesh has been baked, so the damage done here is the one thing wrong. The
    // lambdas capture nothing, which lets them convert to a plain function pointer.
    void (*spoil)(const std::filesystem::path& mesh, support::WorldFixture& f);
    // A piece of the refusal that must appear in the check made before running and, exactly once,
    // in the log of the running world.
    const char* says;
  };
  const Case cases[] = {
      {"missing", [](const std::filesystem::path& mesh, support::WorldFixture&) { std::filesystem::remove(mesh); },
       "missing"},
      {"stale",
       [](const std::filesystem::path&, support::WorldFixture& f) {
         // Moves the wall by 1 along z and leaves the mesh file untouched, so the file is intact
         // but no longer matches the scene.
         f.write_scene("Walled", walled_room(agent("Walker", {-5, 0, 0}), "[0, 1.5, 1]"));
       },
       "stale"},
      {"flipped byte",
       [](const std::filesystem::path& mesh, support::WorldFixture&) {
         // Opening for both reading and writing keeps the contents, where output alone would
         // truncate the file.
         std::fstream io(mesh, std::ios::in | std::ios::out | std::ios::binary);
         io.seekg(200);
         const char was = static_cast<char>(io.get());
         // Reading moved the position on by one, and a file stream needs a seek between reading
         // and writing. The complement differs from the old byte whatever its value was.
         io.seekp(200);
         io.put(static_cast<char>(~was));
       },
       "damaged (checksum"},
      {"cut short",
       [](const std::filesystem::path& mesh, support::WorldFixture&) {
         std::filesystem::resize_file(mesh, std::filesystem::file_size(mesh) / 2);
       },
       "damaged"},
      {"header only",
       [](const std::filesystem::path& mesh, support::WorldFixture&) { std::filesystem::resize_file(mesh, 10); },
       "too short"},
      {"not a mesh",
       [](const std::filesystem::path& mesh, support::WorldFixture&) {
         // The text is longer than the 10 bytes of the row above, so it is refused for what it
         // contains and not for its length.
         std::ofstream(mesh, std::ios::trunc) << "{\"format\": 1, \"objects\": [], \"padding\": \"................\"}";
       },
       "not a navigation mesh"},
      {"other version",
       [](const std::filesystem::path& mesh, support::WorldFixture&) {
         std::fstream io(mesh, std::ios::in | std::ios::out | std::ios::binary);
         io.seekp(8);
         // 0x7f is 127, the number that the message has to name.
         io.put('\x7f');
       },
       "format version 127"},
      // Anything that writes the file can write its checksum: the tile itself is checked.
      {"one polygon more than the tile holds, checksum recomputed",
       [](const std::filesystem::path& mesh, support::WorldFixture&) {
         support::add_a_polygon_keeping_the_checksum(mesh);
       },
       "damaged (the tile's counts lay out"},
      {"a folder",
       [](const std::filesystem::path& mesh, support::WorldFixture&) {
         // The file has to go first, since a directory cannot be created over it.
         std::filesystem::remove(mesh);
         std::filesystem::create_directory(mesh);
       },
       "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A world of its own for each row, so the log counts below start from zero and one row's
    // damage does not reach the next.
    support::WorldFixture w;
    write_and_bake(w, walled_room(agent("Walker", {-5, 0, 0})));
    const auto mesh = runtime::navmesh_file(w.world().content_dir(), "Walled");
    c.spoil(mesh, w);
    std::string problem;
    EXPECT_FALSE(runtime::navmesh_is_current(w.world().content_dir(), "Walled", problem));
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    EXPECT_NE(problem.find("run: haunted bake Walled"), std::string::npos) << problem;

    // A refused mesh does not keep the scene from opening; its agents stay where they were placed.
    ASSERT_TRUE(w.world().open_scene("Walled"));
    NavigationAgent& walker = w.component<NavigationAgent>("Walker");
    // The agent asks in ten frames running, and the log must still hold one line with the reason
    // and the command to run.
    for (int frame = 0; frame < 10; ++frame) {
      EXPECT_FALSE(walker.set_destination({5, 0, 0}));
      w.world().step();
    }
    EXPECT_EQ(w.log_count("navigation mesh refused"), 1u);
    EXPECT_EQ(w.log_count(c.says), 1u);
    EXPECT_EQ(w.log_count("run: haunted bake Walled"), 1u);
    EXPECT_LT(horizontal(w.object("Walker").transform().position(), {-5, 0, 0}), 1e-4f);
  }
}

// A scene bakes at its own scale: its "navigation" settings shape the mesh
// and are part of what makes the mesh current. With an agent radius wider
// than half the 3-unit gaps at the wall's ends, the way round is gone; a
// mesh baked with the defaults for the same colliders is refused as stale.
TEST_F(NavigationTest, TheScenesNavigationSettingsShapeItsMeshAndAreCheckedAtRunTime) {
  std::string wide = walled_room(agent("Walker", {-5, 0, 0}));
  // Inserted right after the first brace, the settings become the scene's first key, and the
  // trailing comma joins them to the rest. A radius of 1.6 needs a passage of 3.2 units.
  wide.insert(wide.find('{') + 1, R"("navigation": {"agentRadius": 1.6},)");
  f.write_scene("Walled", wide);
  runtime::SceneLoadResult loaded = runtime::load_scene(f.world().content_dir(), "Walled");
  ASSERT_TRUE(loaded.ok()) << loaded.error_text();
  EXPECT_EQ(loaded.scene->navigation.agent_radius, 1.6f);
  // The scene names just the radius, so a setting it leaves out must keep its default.
  EXPECT_EQ(loaded.scene->navigation.cell_size, runtime::NavBakeSettings{}.cell_size);
  // The same settings go to the geometry and to the bake. write_and_bake would not do here,
  // because it bakes with the defaults.
  const auto bake_with = [&](const runtime::NavBakeSettings& settings) {
    runtime::NavMeshBake bake;
    std::string error;
    ASSERT_TRUE(
        runtime::bake_navmesh(runtime::collect_nav_geometry(loaded.scene->roots, settings), settings, bake, error))
        << error;
    ASSERT_TRUE(runtime::write_navmesh_file(runtime::navmesh_file(f.world().content_dir(), "Walled"), bake, error))
        << error;
  };

  bake_with(loaded.scene->navigation);
  std::string problem;
  EXPECT_TRUE(runtime::navmesh_is_current(f.world().content_dir(), "Walled", problem)) << problem;
  ASSERT_TRUE(f.world().open_scene("Walled"));
  NavigationAgent& walker = agent_of("Walker");
  f.world().step();
  EXPECT_EQ(f.world().navigation().mesh_scene(), "Walled");
  EXPECT_EQ(f.log_count("navigation mesh refused"), 0u);
  walker.set_destination({5, 0, 0});
  f.world().step_frames(400);
  // The agent may come up to the wall on its own side, but 400 frames must not bring it across.
  EXPECT_LT(position_of("Walker").x, -0.5f) << "went round a wall end narrower than the agent's bake radius";

  // Overwrites the good mesh with one baked from the same colliders at default settings, so the
  // settings are all that differs.
  bake_with({});
  EXPECT_FALSE(runtime::navmesh_is_current(f.world().content_dir(), "Walled", problem));
  EXPECT_NE(problem.find("stale"), std::string::npos) << problem;
  ASSERT_TRUE(f.world().open_scene("Walled"));
  f.world().step_frames(2);
  EXPECT_EQ(f.log_count("stale, the scene's geometry or navigation settings changed"), 1u);
  // The refused mesh is not put to use, and the one loaded before the scene was reopened is gone
  // too.
  EXPECT_EQ(f.world().navigation().mesh_scene(), "");
}

TEST_F(NavigationTest, AShippedMeshLoadsInTheScenesFirstFrameAndAbsentOneIsNoFaultWithoutAgents) {
  f.write_scene("Walled", walled_room(""));
  ASSERT_TRUE(f.world().open_scene("Walled"));
  f.world().step_frames(3);
  // With no agent in the scene nobody needs a mesh, so its absence is not logged at all.
  EXPECT_EQ(f.log_count("navigation mesh"), 0u);
  EXPECT_EQ(f.world().navigation().mesh_scene(), "");

  write_and_bake(f, walled_room(""));
  ASSERT_TRUE(f.world().open_scene("Walled"));
  // Opening the scene does not load the mesh yet; the step that follows does.
  EXPECT_EQ(f.world().navigation().mesh_scene(), "");
  f.world().step();
  EXPECT_EQ(f.world().navigation().mesh_scene(), "Walled");
  EXPECT_EQ(f.log_count("navigation mesh"), 0u);
}

TEST_F(NavigationTest, TheGeometryIsTheStaticSolidCollidersOnly) {
  // Triggers, bodies and whatever rides on one, animated parts, and objects
  // with behaviour (agents, pick-ups) move or let things through: none of
  // them shapes the mesh.
  const auto hash_of = [](const std::string& json) {
    runtime::SceneLoadResult loaded = runtime::parse_scene(json, "geometry.json");
    // The lambda returns a value, so the fatal ASSERT form cannot be used in it. It returns the
    // whole geometry, which lets callers compare both the hash and the collider count.
    EXPECT_TRUE(loaded.ok()) << loaded.error_text();
    return runtime::collect_nav_geometry(loaded.scene->roots);
  };
  const auto plain = hash_of(walled_room(""));
  // The floor and the wall; the room's trigger box is left out.
  EXPECT_EQ(plain.colliders, 2u);
  const std::string body = R"(, {"name": "Crate", "position": [3, 0.5, 3], "components": [{"class": "Rigidbody"},
      {"class": "BoxCollider"}], "children": [{"name": "Lid", "components": [{"class": "BoxCollider"}]}]})";
  // Lid has no body of its own but hangs below Crate, which has one, so neither box may change the
  // hash.
  EXPECT_EQ(hash_of(walled_room(body)).hash, plain.hash);
  EXPECT_EQ(hash_of(walled_room(agent("Walker", {1, 0, 1}) + "")).hash, plain.hash);
  const std::string door = R"(, {"name": "Door", "position": [0, 0, 8], "components": [{"class": "Animator"}],
      "children": [{"name": "Leaf", "components": [{"class": "BoxCollider", "fields": {"size": [0.1, 2, 1]}}]}]})";
  // The Animator sits on Door and the collider on its child, so the exclusion has to reach down
  // the tree.
  EXPECT_EQ(hash_of(walled_room(door)).hash, plain.hash);
  const std::string key = R"(, {"name": "Key", "position": [3, 0.9, 3], "components": [{"class": "BoxCollider"},
      {"class": "AudioSource"}]})";
  EXPECT_EQ(hash_of(walled_room(key)).hash, plain.hash) << "a collider on an object with behaviour may be carried off";
  const std::string pillar =
      R"(, {"name": "Pillar", "position": [3, 1, 3], "components": [{"class": "CapsuleCollider"}]})";
  const auto with_pillar = hash_of(walled_room(pillar));
  // The counter-check: a plain solid collider does change the hash, so the equal hashes above are
  // not just a hash that ignores added objects.
  EXPECT_NE(with_pillar.hash, plain.hash);
  EXPECT_EQ(with_pillar.colliders, 3u);
}

}  // namespace
