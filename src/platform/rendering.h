#pragma once
// What a client draws of the world: primitive shapes with a material, lights,
// and a scene's ambient light and fog. The headless engine loads these and
// never reads them; a windowed client draws every running renderer each frame
// at its object's world pose (so a door leaf that an animator swings draws
// swinging).
//
// Units: metres, the object's local space before its scale; colours linear
// r, g, b, a in [0, 1] (intensities may push rgb above 1 in the shader only).
//
// On an object that also has a ParticleSystem, a MeshRenderer or a
// SpriteRenderer draws each live particle (at the particle's position, with
// the renderer's size) instead of the object itself: the spray cone, the puffs.

#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace platform {

template <class T>
class ClassBuilder;

enum class PrimitiveShape {
  box,       // a cuboid of `size`
  sphere,    // an ellipsoid inscribed in `size` (a ball when the sides are equal)
  capsule,   // standing along local Y: diameter size.x (and z), total height size.y, caps included
  cylinder,  // standing along local Y: diameter size.x (and z), height size.y
  quad,      // a rectangle size.x by size.y in the local XY plane, seen from both sides; size.z unused
};

/// How a surface looks. In scene files: {"color": [r, g, b, a], "emission": [r, g, b, a], "texture": "name"},
/// every key optional.
struct Material {
  Color color{1, 1, 1, 1};     // base colour, lit by the lights; alpha < 1 is blended
  Color emission{0, 0, 0, 1};  // light the surface gives off itself (rgb, added unlit and unfogged; a ignored)
  std::string texture;         // texture asset name, multiplied into color; "" for none; unknown: colour alone
  bool operator==(const Material&) const = default;
};

/// A primitive shape drawn at its object's pose.
class MeshRenderer : public Component {
 public:
  PrimitiveShape shape = PrimitiveShape::box;
  Vec3 size{1, 1, 1};    // full extents, local metres [Limit: >= 0 each]
  Vec3 center{0, 0, 0};  // offset of the shape's centre from the object's origin, local metres
  Material material;
  static void describe(ClassBuilder<MeshRenderer>& c);
};

enum class LightType {
  directional,  // parallel rays along the object's forward (+Z); position, range and angle unused
  point,        // from the object's position in every direction, fading to nothing at `range`
  spot,         // a cone along the object's forward, `spotAngle` wide, fading to nothing at `range`
};

/// A light at its object's pose. Lights add to the scene's ambient light.
class Light : public Component {
 public:
  LightType type = LightType::point;
  Color color{1, 1, 1, 1};  // rgb of the light; a unused
  float intensity = 1.0f;   // multiplies color [Limit: >= 0]
  float range = 10.0f;      // metres at which a point or spot light has faded to nothing [Limit: > 0]
  float spotAngle = 30.0f;  // full angle of a spot light's cone, degrees [Limit: 0..179]
  static void describe(ClassBuilder<Light>& c);
};

/// A scene's light where no light reaches, and its fog. Scene files give it
/// as the top-level key "lighting" (docs/scene-format.md); a scene without it
/// has this default: dim grey ambient, no fog.
struct SceneLighting {
  Color ambient{0.2f, 0.2f, 0.2f, 1};  // rgb added to every lit surface; a unused
  bool fog = false;                    // linear fog between fogStart and fogEnd
  Color fogColor{0, 0, 0, 1};          // what a surface at fogEnd and beyond looks like; a unused
  float fogStart = 5.0f;               // metres from the eye where fog begins [Limit: >= 0]
  float fogEnd = 30.0f;                // metres from the eye where fog hides everything [Limit: > fogStart]
  bool operator==(const SceneLighting&) const = default;
};

/// Whether `c` only says how its object looks (a MeshRenderer or a
/// SpriteRenderer): an object that is shape and looks is still structure
/// (a floor, a wall) to the tools that read the house from its colliders.
bool only_draws(const Component& c);

}  // namespace platform
