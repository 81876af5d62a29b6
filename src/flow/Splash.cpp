/*
 * Schedules loadingMain by its name; a rename must change both.
 */
#include "flow/Splash.h"

#include "platform/services.h"

namespace game {

void Splash::on_start() { invoke("loadingMain", 2.5f); }

void Splash::loadingMain() { platform::scenes().load("MainMenu"); }

}  // namespace game
