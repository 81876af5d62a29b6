#pragma once
// The engine's facilities as the game sees them. This header and the ones it
// includes are the whole door from the game to the engine: the runtime (or a
// host engine adapter) installs an implementation of each service at start.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ad_service.h"
#include "platform/cursor.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/navigation.h"
#include "platform/preference_store.h"
#include "platform/scene_manager.h"
#include "platform/settings.h"
#include "platform/tweens.h"

namespace platform {

class RoutineScheduler;
class Component;
class Physics;

/// Game time. Nothing in the game reads the wall clock.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Scaled duration of the current frame, seconds.
  virtual float delta_time() const = 0;
  virtual float unscaled_delta_time() const = 0;
  /// Scaled seconds since the engine started.
  virtual double time() const = 0;
  virtual double unscaled_time() const = 0;
  virtual std::uint64_t frame_count() const = 0;
  /// Global time scale [Limit: >= 0]; outlives scene changes.
  virtual float time_scale() const = 0;
  virtual void set_time_scale(float scale) = 0;
  /// Fixed physics step, seconds.
  virtual float fixed_delta_time() const = 0;
};

/// The debug log: plain lines, no levels.
class Log {
 public:
  virtual ~Log() = default;
  virtual void write(std::string_view line) = 0;
};

/// Seeded random numbers, so that a run can be replayed exactly.
///
/// The two `range`s differ at the top end, as the engines the game was made
/// for do: the int one never returns `end` (pick an index with
/// range(0, size)), the float one may return `max`. The arguments' type picks
/// the overload, so range(0, 1) is always 0; write range(0.0f, 1.0f) for a
/// fraction.
class Random {
 public:
  virtual ~Random() = default;
  /// Uniform integer in [first, end), half-open: `end` never comes out
  /// (`first` when end <= first).
  virtual int range(int first, int end) = 0;
  /// Uniform float in [min, max], closed: `max` itself can come out
  /// (`min` when max <= min).
  virtual float range(float min, float max) = 0;
};

/// Global audio settings.
class Mixer {
 public:
  virtual ~Mixer() = default;
  /// Scales every source [Limit: 0..1]; outlives scene changes.
  virtual float master_volume() const = 0;
  virtual void set_master_volume(float volume) = 0;
};

struct Services {
  Clock* clock = nullptr;
  Log* log = nullptr;
  Random* random = nullptr;
  Mixer* mixer = nullptr;
  PreferenceStore* preferences = nullptr;
  SceneManager* scenes = nullptr;
  Input* input = nullptr;
  AdService* ads = nullptr;
  Device* device = nullptr;
  Settings* settings = nullptr;
  RoutineScheduler* routines = nullptr;
  Navigation* navigation = nullptr;
  Cursor* cursor = nullptr;
  Physics* physics = nullptr;
  TweenService* tweens = nullptr;
};

/// Installs the services the game will use (the engine calls this at start).
void install_services(const Services& services);
/// The installed services as they are: a facility not installed is a null
/// pointer here. The shorthands below raise MissingReference for it instead.
const Services& services();

// Shorthands used throughout the game code: each throws MissingReference
// (logged by the engine's guard, the frame goes on) when its facility is not
// installed.
Clock& clock();
Log& log_sink();
Random& random();
Mixer& mixer();
PreferenceStore& preferences();
SceneManager& scenes();
Input& input();
AdService& ads();
Device& device();
const Settings& settings();
RoutineScheduler& routines();
Navigation& navigation();
Cursor& cursor();
Physics& physics();
TweenService& tweens();

/// Writes one line to the debug log.
void log(std::string_view line);

}  // namespace platform
