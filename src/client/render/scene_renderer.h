#pragma once
// The world's one lit forward pass: every shape of the snapshot with the
// scene's ambient light, up to kMaxLights lights (directional ones first, then
// the nearest to the eye) and linear fog, opaque shapes first, then the
// translucent ones and the sprites blended over them. Needs a current GL
// context; allocates nothing per frame once its lists have grown.

#include <memory>
#include <vector>

#include "client/render/gl.h"
#include "client/render/primitive_geometry.h"
#include "client/render/shader.h"
#include "client/scene/scene_snapshot.h"

namespace client {

inline constexpr int kMaxLights = 8;

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// Clears the frame and draws `snapshot` through its camera on a viewport
  /// of `width` x `height` pixels (only the clear when there is no camera).
  void draw(const SceneSnapshot& snapshot, int width, int height);
  /// Draw calls of the last frame.
  int draw_calls() const { return draw_calls_; }

 private:
  void use_lights(const SceneSnapshot& snapshot);
  void draw_shape(const ShapeRange& range, const glm::mat4& model, const platform::Color& color,
                  const platform::Color& emission, bool lit);
  void draw_mesh(const MeshItem& mesh);
  void draw_sprite(const SpriteItem& sprite, const platform::Quat& camera_rotation);

  PrimitiveGeometry geometry_;
  std::unique_ptr<ShaderProgram> program_;
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  struct Uniforms {
    GLint model, view_projection, normal_matrix, color, emission, lit, ambient, eye, fog, fog_color, fog_range,
        light_count, light_position, light_direction, light_color, light_params;
  } u_{};
  std::vector<LightItem> lights_;
  std::vector<const MeshItem*> translucent_;
  platform::Vec3 eye_{0, 0, 0};
  int draw_calls_ = 0;
};

}  // namespace client
