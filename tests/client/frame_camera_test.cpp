// Which camera a frame is seen through: the running one of highest priority,
// the last in scene order of those that tie.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/scene/scene_snapshot.h"
#include "support/world_fixture.h"

namespace {

// Each camera stands at x = its number, so the chosen one is read off its position.
constexpr const char* kCameras = R"({"format": 1, "objects": [
  {"name": "Menu", "position": [1, 0, 0], "components": [{"class": "Camera"}]},
  {"name": "Rig", "children": [
    {"name": "Path", "position": [2, 0, 0], "components": [{"class": "Camera", "fields": {"priority": 1}}]}]},
  {"name": "Later", "position": [3, 0, 0], "components": [{"class": "Camera", "fields": {"priority": 1}}]},
  {"name": "Death", "active": false, "position": [4, 0, 0],
   "components": [{"class": "Camera", "fields": {"priority": 2, "fieldOfView": 70}}]},
  {"name": "Below", "position": [5, 0, 0], "components": [{"class": "Camera", "fields": {"priority": -1}}]}]})";

struct Case {
  const char* what;
  std::vector<std::string> shown, hidden;
  float expected_x;  // 0: no camera runs
};

TEST(FrameCamera, IsTheRunningOneOfHighestPriorityTheLastOfATie) {
  const Case cases[] = {
      {"a tie goes to the last in scene order", {}, {}, 3},
      {"a higher priority shown later wins", {"Death"}, {}, 4},
      {"a hidden parent hides its camera", {}, {"Rig", "Later"}, 1},
      {"a negative priority is below the default", {}, {"Rig", "Later", "Menu"}, 5},
      {"nothing runs", {}, {"Rig", "Later", "Menu", "Below"}, 0},
  };
  for (const Case& c : cases) {
    support::WorldFixture f;
    f.open(kCameras);
    for (const std::string& path : c.shown) f.object(path).set_active(true);
    for (const std::string& path : c.hidden) f.object(path).set_active(false);
    f.world().step();
    const client::CameraView view = client::frame_camera(f.world());
    EXPECT_EQ(view.found, c.expected_x != 0) << c.what;
    if (view.found) {
      EXPECT_EQ(view.position.x, c.expected_x) << c.what;
    }
  }
}

TEST(FrameCamera, ADisabledCameraIsPassedBy) {
  support::WorldFixture f;
  f.open(R"({"format": 1, "objects": [
    {"name": "Player", "position": [1, 0, 0], "components": [{"class": "Camera"}]},
    {"name": "Off", "position": [2, 0, 0], "components": [{"class": "Camera", "enabled": false, "fields": {"priority": 3}}]}]})");
  f.world().step();
  EXPECT_EQ(client::frame_camera(f.world()).position.x, 1);
}

}  // namespace
