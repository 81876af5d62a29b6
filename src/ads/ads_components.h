#pragma once
// Registers the ad component classes.

namespace game {
void register_ads_components();
}
