#pragma once
// Registers the guidance (objective and information lines, timer, story slides, guide arrow, trails) component classes.

namespace game {
void register_guidance_components();
}
