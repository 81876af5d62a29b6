#pragma once
// The scenario as read from its file: the steps to carry out, the
// expectations to check and the objects they name. Private to the scenario
// runner's files.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/arg.h"
#include "platform/component.h"
#include "platform/input.h"
#include "platform/math.h"

namespace app::scenario_detail {

using nlohmann::json;

/// OBJ: a path, or the object a field of a live component refers to.
struct ObjectRef {
  std::string path;  // the path form when `component` is empty
  std::string component;
  std::string field;
  std::optional<std::size_t> index;
  std::vector<std::size_t> children;

  std::string describe() const;
};

enum class Match { equals, near, contains, not_contains, at_most, at_least };

struct ExpectationKind;
struct StepKind;

struct Expectation {
  const ExpectationKind* kind = nullptr;  // its row in expectation_kinds()
  std::optional<ObjectRef> object;
  std::optional<ObjectRef> other;  // distance: the second object; faces: the one looked toward
  std::string component;           // field, enabled: the class
  std::string name;                // field, parameter, preference key, ad kind; rotation: "euler" or "forward";
                                   // audio: "clip", "playing" or "play_count"
  std::string value_type;          // preference: "int", "float", "string" or "" (from the value)
  Match match = Match::equals;
  json expected;  // the value, or the text looked for
  double tolerance = 1e-4;
  bool self = false;  // active: the own flag instead of the hierarchy
  std::string mark;   // ads, log: count from this mark on

  /// Whether this checks the kind named `name`.
  bool is(std::string_view name) const;
  std::string describe() const;
};

struct AdSettings {
  std::optional<bool> rewarded_available;
  std::optional<bool> rewarded_completed;
  std::optional<std::string> rewarded_advertiser;
  std::optional<int> rewarded_delay_frames;
};

struct Step {
  const StepKind* kind = nullptr;  // its row in step_kinds()
  std::uint64_t frames = 0;
  double seconds = 0.0;  // seconds, until: within
  Expectation expectation;
  std::optional<ObjectRef> object;
  std::string component;
  std::string operation;
  platform::ArgKind arg_kind = platform::ArgKind::none;
  platform::Arg arg;                    // every kind but object
  std::optional<ObjectRef> arg_object;  // object kind: resolved when the step runs
  platform::PointerEvent pointer_event;
  std::vector<platform::Touch> touches;
  platform::Vec2 mouse{0, 0};
  std::vector<std::pair<std::string, float>> axes;
  std::vector<std::pair<std::string, bool>> buttons;
  float number = 0.0f;  // time_scale; drag_slider: the value dragged to
  bool flag = false;
  std::string text;        // log note, mark name, scene name, preference key
  json value;              // set_preference: the value
  std::string value_type;  // set_preference: "int", "float" or "string"
  AdSettings ads;
  // look_at, walk_to: the view that must face the target, the widgets the
  // fingers use, how near is there and how straight is facing.
  ObjectRef view{"Player/MainCamera", {}, {}, {}, {}};
  ObjectRef touch_field{"HUD/Controls/TouchField", {}, {}, {}, {}};
  ObjectRef stick{"HUD/Controls/Joystick", {}, {}, {}, {}};
  float radius = 1.0f;     // walk_to: units, measured on the floor
  float tolerance = 1.5f;  // look_at, look_up: degrees
  float pitch = 0.0f;      // look_up: degrees above the horizon
  // press_at: where the pointer (pointer_event's id) goes down, where it is
  // dragged to over `seconds`, and the screen size the layout is taken at.
  platform::Vec2 at{0, 0};
  std::optional<platform::Vec2> to;
  std::optional<platform::Vec2> screen;

  /// Whether this is a step of the kind named `name`.
  bool is(std::string_view name) const;
  std::string describe() const;
};

struct Scenario {
  std::string description;
  std::string scene;
  std::vector<std::pair<std::string, json>> preferences;
  std::optional<std::uint64_t> seed;
  std::optional<double> frame_time;
  std::vector<Step> steps;
};

}  // namespace app::scenario_detail
