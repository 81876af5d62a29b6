#pragma once
// Pixel probes of a screenshot, each computed from what the frame showed:
// the layout's rectangles and the camera. A probe says what it expected and
// what it found.

#include <string>

#include "client/render/screenshot.h"
#include "tests/window/window_driver.h"

namespace window_test {

struct ProbeResult {
  bool ok = false;
  std::string message;
};

/// The widget's Image colour (composited over whatever is below, when it is
/// translucent) at a spot of its laid-out rectangle that nothing drawn after it covers.
ProbeResult panel_colour_inside(WindowDriver& driver, const client::Screenshot& shot, const std::string& path);
/// The screen's centre shows the surface the camera's centre ray hits, lit by
/// the frame's lights and ambient and fogged as the renderer's shading says.
ProbeResult gaze_surface_at_centre(WindowDriver& driver, const client::Screenshot& shot);
/// Around where the camera sees the door's centre, the pixels changed between two shots.
ProbeResult door_leaf_moved(WindowDriver& driver, const client::Screenshot& before, const client::Screenshot& after,
                            const std::string& door);

#define EXPECT_PROBE(probe, shot, name)                                                                         \
  do {                                                                                                          \
    const ::window_test::ProbeResult probe_result_ = (probe);                                                   \
    EXPECT_TRUE(probe_result_.ok) << probe_result_.message << "; "                                              \
                                  << (probe_result_.ok ? "" : ::window_test::keep_for_failure((shot), (name))); \
  } while (false)

}  // namespace window_test
