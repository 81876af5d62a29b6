#pragma once
// Registers the cat companion, its waypoints and food, the follower.

namespace game {
void register_cat_components();
}
