#pragma once
// Registers the guidance: objective and information lines, story slides, guide arrow, trails.

namespace game {
void register_guidance_components();
}
