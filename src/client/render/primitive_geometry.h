#pragma once
// The unit shapes every MeshRenderer is drawn from, as plain triangles with
// normals, all in one vertex list: a box and a sphere of side / diameter 1
// centred on the origin, a cylinder 1 high and 1 across standing on Y, the
// upper half of a sphere of diameter 1 (a capsule is a cylinder with two of
// them), and a 1 by 1 quad in the XY plane. A shape is scaled to its size by
// its model matrix.

#include <cstddef>
#include <vector>

#include "platform/math.h"

namespace client {

struct Vertex {
  platform::Vec3 position;
  platform::Vec3 normal;
};

struct ShapeRange {
  std::size_t first = 0;
  std::size_t count = 0;
};

struct PrimitiveGeometry {
  std::vector<Vertex> vertices;
  ShapeRange box, sphere, cylinder, hemisphere, quad;
};

PrimitiveGeometry make_primitive_geometry();

}  // namespace client
