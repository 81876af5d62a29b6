#pragma once
// Registers the engine's own component classes (widgets, audio, animator,
// camera path) with the class registry. Idempotent.

namespace platform {
void register_builtin_components();
}
