/*
 * Hides the controls and freezes the clock; UIManager::dontSkip undoes both.
 */
#include "flow/stopTime.h"

#include "flow/UIManager.h"
#include "platform/services.h"

namespace game {

void stopTime::stopControls() { UIManager::instance->controls->set_active(false); }

void stopTime::stopPanelTime() { platform::clock().set_time_scale(0.0f); }

}  // namespace game
