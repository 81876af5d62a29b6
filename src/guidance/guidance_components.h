#pragma once
// Registers the guidance (objective lines, story slides, guide arrow) component classes.

namespace game {
void register_guidance_components();
}
