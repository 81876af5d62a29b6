#pragma once
// Registers the level objects: keys, doors, boxes, props, drop places.

namespace game {
void register_objects_components();
}
