#pragma once
// What one frame draws and plays, gathered in a single walk over the running
// scene: the shapes, sprites and lights at their objects' world poses, the
// camera the frame is seen through, the widget canvases and the audio
// sources. The renderer and the mixer only read this, so the walk is the one
// place that knows how the scene is held. The lists keep their storage from
// frame to frame: a steady frame allocates nothing.

#include <glm/mat4x4.hpp>
#include <vector>

#include "platform/math.h"
#include "platform/rendering.h"

namespace runtime {
class World;
}
namespace platform {
class AudioSource;
class GameObject;
class SpriteRenderer;
}  // namespace platform

namespace client {

struct MeshItem {
  platform::Vec3 position{0, 0, 0};  // of the shape's centre
  platform::Quat rotation{1, 0, 0, 0};
  platform::PrimitiveShape shape = platform::PrimitiveShape::box;
  platform::Vec3 size{1, 1, 1};
  const platform::Material* material = nullptr;
};

struct SpriteItem {
  platform::Vec3 position{0, 0, 0};
  platform::Quat rotation{1, 0, 0, 0};
  platform::Vec2 size{1, 1};
  platform::Color color{1, 1, 1, 1};
  bool billboard = false;
};

struct LightItem {
  platform::LightType type = platform::LightType::point;
  platform::Vec3 position{0, 0, 0};
  platform::Vec3 direction{0, 0, 1};
  platform::Vec3 color{1, 1, 1};  // colour times intensity
  float range = 10.0f;
  float spot_cos = -1.0f;  // cosine of half the cone's angle; -1 for a light without a cone
};

/// The camera a frame is seen through.
struct CameraView {
  bool found = false;  // no running camera: the world is not drawn (menus)
  platform::Vec3 position{0, 0, 0};
  platform::Quat rotation{1, 0, 0, 0};
  float field_of_view = 60.0f;  // vertical, degrees
};

struct SceneSnapshot {
  std::vector<MeshItem> meshes;
  std::vector<SpriteItem> sprites;
  std::vector<LightItem> lights;
  std::vector<const platform::GameObject*> canvases;  // in draw order
  std::vector<const platform::AudioSource*> audio_sources;
  CameraView camera;  // the frame's (frame_camera's rule)
  platform::SceneLighting lighting;
  /// Gathers `world`'s running scene into this, replacing what it held.
  void take(const runtime::World& world);
};

// Units of 0.2 m: the hands ride 2.5 ahead of the eye.
inline constexpr float kNearPlane = 0.25f;
/// The camera's view and projection for a viewport of `aspect` (width / height),
/// out to `far_plane`: the engine's space is left-handed (Z forward), and so are both.
glm::mat4 view_projection(const CameraView& camera, float aspect, float far_plane = 1000.0f);

/// The camera of a frame: of the running ones, the one of highest `priority`;
/// of those that tie, the last in scene order.
CameraView frame_camera(const runtime::World& world);

}  // namespace client
