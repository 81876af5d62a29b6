#pragma once
// Registers the haunted dolls and the voice of the ventriloquist doll.

namespace game {
void register_dolls_components();
}
