/*
 * Holds one shared set of service pointers and hands each service out as a reference. The
 * accessors read the current pointer on each call, so a new install takes effect at once. Only
 * pointers are copied and nothing here deletes them, so a service must outlive its use.
 */
#include "platform/services.h"

#include "platform/errors.h"
#include "platform/physics.h"

namespace platform {
namespace {
// The pointers start null, so an accessor called before install_services throws instead of
// dereferencing null.
Services installed;

template <class T>
T& need(T* service, const char* name) {
  if (service == nullptr) throw MissingReference(std::string("the engine has no ") + name + " service installed");
  return *service;
}
}  // namespace

// Replaces the whole set: a member left null in `s` uninstalls that service.
void install_services(const Services& s) { installed = s; }
const Services& services() { return installed; }

Clock& clock() { return need(installed.clock, "clock"); }
Log& log_sink() { return need(installed.log, "log"); }
Random& random() { return need(installed.random, "random"); }
Mixer& mixer() { return need(installed.mixer, "mixer"); }
PreferenceStore& preferences() { return need(installed.preferences, "preference store"); }
SceneManager& scenes() { return need(installed.scenes, "scene manager"); }
Input& input() { return need(installed.input, "input"); }
AdService& ads() { return need(installed.ads, "ad mediation"); }
Device& device() { return need(installed.device, "device"); }
const Settings& settings() { return need(installed.settings, "settings"); }
RoutineScheduler& routines() { return need(installed.routines, "routine scheduler"); }
Navigation& navigation() { return need(installed.navigation, "navigation"); }
Cursor& cursor() { return need(installed.cursor, "cursor"); }
Physics& physics() { return need(installed.physics, "physics"); }
TweenService& tweens() { return need(installed.tweens, "tween"); }

// Drops the line when no log is installed, where log_sink() would throw.
void log(std::string_view line) {
  if (installed.log != nullptr) installed.log->write(line);
}

}  // namespace platform
