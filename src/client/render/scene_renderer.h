#pragma once
// The world's one lit forward pass: every shape the view can see with the
// scene's ambient light, the lights that reach it (at most kMaxLights: on a
// software rasteriser each light costs every pixel of the shape, so a shape
// pays for its own lights only) and linear fog; opaque shapes near to far, so
// what is hidden fails the depth test before it is shaded, then the
// translucent ones far to near and the sprites blended over them. Needs a
// current GL context; allocates nothing per frame once its lists have grown.

#include <glm/mat4x4.hpp>
#include <vector>

#include "client/render/gl.h"
#include "client/render/lit_programs.h"
#include "client/render/primitive_geometry.h"
#include "client/scene/scene_snapshot.h"

namespace client {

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
  struct Draw {
    const MeshItem* mesh;
    float distance;  // from the eye
  };
  void gather(const SceneSnapshot& snapshot, const glm::mat4& view_projection);
  /// Switches to the program for the lights that reach `mesh` (none for an
  /// unlit sprite) and gives it those lights.
  void use_lights(const SceneSnapshot& snapshot, const MeshItem* mesh);
  void use_program(const LitProgram& program);
  void draw_shape(const ShapeRange& range, const glm::mat4& model, const platform::Color& color,
                  const platform::Color& emission, bool lit);
  void draw_mesh(const SceneSnapshot& snapshot, const MeshItem& mesh);
  void draw_sprite(const SpriteItem& sprite, const platform::Quat& camera_rotation);

  PrimitiveGeometry geometry_;
  LitPrograms programs_;
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  std::vector<Draw> opaque_, translucent_;
  // The frame's uniforms every program is given once a frame, before its first draw.
  struct FrameUniforms {
    glm::mat4 view_projection;
    platform::Vec3 eye, ambient, fog_color;
    int fog;
    float fog_start, fog_end;
  } frame_{};
  platform::Vec3 eye_{0, 0, 0};
  int frame_number_ = 0;
  std::vector<int> prepared_in_frame_;  // by program: the frame it last got the frame's uniforms
  const LitProgram* current_ = nullptr;
  int lights_in_use_[kMaxLights] = {};
  int light_count_in_use_ = 0;
  int draw_calls_ = 0;
};

}  // namespace client
