/*
 * Draws a scene snapshot in three passes: solid meshes near to far, translucent meshes far to
 * near, then sprites. For each mesh it picks the lights, selects the program made for that number
 * of them and uploads only what differs from the previous draw. Values shared by the whole frame
 * reach a program the first time it is used in that frame. The cached program, lights and frame
 * number hold only if all drawing goes through draw, which resets them before the first mesh.
 */
#include "client/render/scene_renderer.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "client/scene/draw_bounds.h"

namespace client {

namespace {

// Beyond the farthest thing drawn, so depth keeps what precision it has for the scene at its own size.
float far_plane_for(const SceneSnapshot& snapshot) {
  // Takes in all meshes and sprites, including those outside the view. A mesh 20 away with a
  // radius of 5 puts the plane at 25 * 1.01 = 25.25; an empty scene gets 1.01.
  const platform::Vec3 eye = snapshot.camera.position;
  float far = 1.0f;
  for (const MeshItem& mesh : snapshot.meshes)
    far = std::max(far, glm::length(mesh.position - eye) + bounding_radius(mesh));
  for (const SpriteItem& sprite : snapshot.sprites)
    far = std::max(far, glm::length(sprite.position - eye) + glm::length(sprite.size));
  return far * 1.01f;
}

glm::mat4 pose(platform::Vec3 position, platform::Quat rotation, platform::Vec3 scale) {
  // Applied to a vertex as scale, then rotation, then translation, so the size is measured along
  // the shape's own axes.
  return glm::scale(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation), scale);
}

}  // namespace

SceneRenderer::SceneRenderer() : geometry_(make_primitive_geometry()) {
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Uploaded once; shapes differ between draws only in their range and model matrix.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry_.vertices.size() * sizeof(Vertex)),
               geometry_.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glBindVertexArray(0);
  // One entry per program slot, holding the frame in which it last got the shared values; -1
  // stands for none yet.
  prepared_in_frame_.assign((kMaxSpots + 1) * (kMaxLights + 1), -1);
}

SceneRenderer::~SceneRenderer() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void SceneRenderer::use_program(const LitProgram& program) {
  if (&program == current_) return;
  current_ = &program;
  glUseProgram(program.program->id());
  // The program's index by pointer distance from the first one, which works because get returns
  // references into one contiguous array.
  int& prepared = prepared_in_frame_[static_cast<std::size_t>(&program - &programs_.get(0, 0))];
  if (prepared == frame_number_) return;
  prepared = frame_number_;
  const LitUniforms& u = program.u;
  // Uniforms belong to the program in use and persist in it, so each program needs these once per
  // frame, however often the drawing switches back to it.
  glUniformMatrix4fv(u.view_projection, 1, GL_FALSE, glm::value_ptr(frame_.view_projection));
  glUniform3f(u.eye, frame_.eye.x, frame_.eye.y, frame_.eye.z);
  glUniform3f(u.ambient, frame_.ambient.x, frame_.ambient.y, frame_.ambient.z);
  glUniform1i(u.fog, frame_.fog);
  glUniform3f(u.fog_color, frame_.fog_color.x, frame_.fog_color.y, frame_.fog_color.z);
  glUniform2f(u.fog_range, frame_.fog_start, frame_.fog_end);
}

// Without a mesh no lights are chosen, which selects the program for zero lights.
void SceneRenderer::use_lights(const SceneSnapshot& snapshot, const MeshItem* mesh) {
  int nearest[kMaxLights];
  const int n = mesh != nullptr ? pick_lights(snapshot.lights, *mesh, nearest) : 0;
  // Spots first, as the programs take them, and no more of them than they take.
  int chosen[kMaxLights];
  int spots = 0, count = 0;
  const auto is_spot = [&](int i) {
    return snapshot.lights[static_cast<std::size_t>(i)].type == platform::LightType::spot;
  };
  // From the nearest lights point, spot, spot, spot this keeps two spots and then the point light:
  // three lights and the program for 2 and 1. The third spot is dropped and nothing takes its
  // place.
  for (int i = 0; i < n; ++i)
    if (is_spot(nearest[i]) && spots < kMaxSpots) chosen[spots++] = nearest[i];
  count = spots;
  for (int i = 0; i < n; ++i)
    if (!is_spot(nearest[i])) chosen[count++] = nearest[i];
  const LitProgram& program = programs_.get(spots, count - spots);
  // Neighbours in the draw order are often lit by the same lights.
  if (&program == current_ && count == light_count_in_use_ && std::equal(chosen, chosen + count, lights_in_use_))
    return;
  // Must come before the uploads below, since glUniform calls write to the program in use.
  use_program(program);
  light_count_in_use_ = count;
  std::copy(chosen, chosen + count, lights_in_use_);
  if (count == 0) return;
  float position[kMaxLights * 4] = {}, direction[kMaxLights * 3] = {}, color[kMaxLights * 3] = {},
                              params[kMaxLights * 3] = {};
  for (int i = 0; i < count; ++i) {
    const LightItem& l = snapshot.lights[static_cast<std::size_t>(chosen[i])];
    const bool directional = l.type == platform::LightType::directional;
    // A directional light shines from far along the way against its direction, unfaded.
    const platform::Vec3 from = directional ? -l.direction : l.position;
    for (int k = 0; k < 3; ++k) {
      position[4 * i + k] = from[k];
      direction[3 * i + k] = l.direction[k];
      color[3 * i + k] = l.color[k];
    }
    // With w 0 the shader leaves out the surface position, so the light's direction is the same
    // everywhere; with w 1 it takes the vector from surface to light.
    position[4 * i + 3] = directional ? 0.0f : 1.0f;
    // Zero disables the distance fade. The lower bound on range keeps the division finite.
    params[3 * i] = directional ? 0.0f : 1.0f / std::max(l.range, 1e-3f);
    // The cone's edge: from its cosine to a quarter of the way to straight ahead.
    params[3 * i + 1] = l.spot_cos;
    // With a cone cosine of 0.8 the edge is 0.05 wide, so the factor is 20: light rises from
    // nothing at 0.8 to full at 0.85. The lower bound covers a cone so narrow that its cosine
    // reaches 1.
    params[3 * i + 2] = 1.0f / std::max((1.0f - l.spot_cos) * 0.25f, 1e-4f);
  }
  const LitUniforms& u = program.u;
  glUniform4fv(u.light_position, count, position);
  glUniform3fv(u.light_direction, count, direction);
  glUniform3fv(u.light_color, count, color);
  glUniform3fv(u.light_params, count, params);
}

// Needs a program already chosen through use_lights, because the uniform locations come from
// current_.
void SceneRenderer::draw_shape(const ShapeRange& range, const glm::mat4& model, const platform::Color& color,
                               const platform::Color& emission, bool lit) {
  // The inverse transpose keeps normals perpendicular to their surface under uneven scaling. It
  // needs an invertible matrix, hence the minimum sizes the callers apply.
  const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
  const LitUniforms& u = current_->u;
  glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(u.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal));
  glUniform4f(u.color, color.r, color.g, color.b, color.a);
  glUniform3f(u.emission, emission.r, emission.g, emission.b);
  glUniform1i(u.lit, lit ? 1 : 0);
  glDrawArrays(GL_TRIANGLES, static_cast<GLint>(range.first), static_cast<GLsizei>(range.count));
  ++draw_calls_;
}

void SceneRenderer::draw_mesh(const SceneSnapshot& snapshot, const MeshItem& mesh) {
  // Chosen once for the whole mesh, so the three parts of a capsule are lit by the same lights.
  use_lights(snapshot, &mesh);
  // A degenerate scale would make the normal matrix singular.
  const platform::Vec3 size = glm::max(mesh.size, platform::Vec3(1e-4f));
  const platform::Material& m = *mesh.material;
  using Shape = platform::PrimitiveShape;
  switch (mesh.shape) {
    case Shape::box:
      return draw_shape(geometry_.box, pose(mesh.position, mesh.rotation, size), m.color, m.emission, true);
    case Shape::sphere:
      return draw_shape(geometry_.sphere, pose(mesh.position, mesh.rotation, size), m.color, m.emission, true);
    case Shape::cylinder:
      return draw_shape(geometry_.cylinder, pose(mesh.position, mesh.rotation, size), m.color, m.emission, true);
    case Shape::quad:
      return draw_shape(geometry_.quad, pose(mesh.position, mesh.rotation, size), m.color, m.emission, true);
    case Shape::capsule: {
      // A body between two round caps as wide as the capsule.
      const float body = std::max(size.y - size.x, 1e-4f);
      // For a capsule 0.5 wide and 2 high the body is 1.5, so the cap centres sit 0.75 from the
      // middle; each cap adds 0.25, which makes 2 in all.
      const platform::Vec3 up = platform::rotate(mesh.rotation, {0, body * 0.5f, 0});
      draw_shape(geometry_.cylinder, pose(mesh.position, mesh.rotation, {size.x, body, size.z}), m.color, m.emission,
                 true);
      const platform::Vec3 cap{size.x, size.x, size.z};
      draw_shape(geometry_.hemisphere, pose(mesh.position + up, mesh.rotation, cap), m.color, m.emission, true);
      // Multiplied on the right, the half turn is about the capsule's own x axis, so the dome
      // points out of the lower end however the mesh is rotated.
      const platform::Quat down = mesh.rotation * platform::angle_axis(180.0f, platform::axis::right);
      draw_shape(geometry_.hemisphere, pose(mesh.position - up, down, cap), m.color, m.emission, true);
      return;
    }
  }
}

void SceneRenderer::draw_sprite(const SpriteItem& sprite, const platform::Quat& camera_rotation) {
  // A billboard takes the camera's rotation and so stays parallel to the screen.
  const platform::Quat rotation = sprite.billboard ? camera_rotation : sprite.rotation;
  // Unlit: the colour is used as it is, apart from fog. The quad has no depth, but its z scale
  // must not be zero or the normal matrix could not be computed.
  draw_shape(geometry_.quad,
             pose(sprite.position, rotation, {std::max(sprite.size.x, 1e-4f), std::max(sprite.size.y, 1e-4f), 1}),
             sprite.color, {0, 0, 0, 1}, false);
}

// Uses eye_, which draw must set first. The lists hold pointers into the snapshot's meshes, so the
// snapshot must stay unchanged until they are drawn.
void SceneRenderer::gather(const SceneSnapshot& snapshot, const glm::mat4& view_projection) {
  const ViewFrustum frustum(view_projection);
  opaque_.clear();
  translucent_.clear();
  for (const MeshItem& mesh : snapshot.meshes) {
    // Tests a sphere around the mesh, so its rotation does not matter.
    if (!frustum.sees(mesh.position, bounding_radius(mesh))) continue;
    if (mesh.material->color.a < 0.999f) {
      translucent_.push_back({&mesh, glm::length(mesh.position - eye_)});
    } else {
      opaque_.push_back({&mesh, distance_to(mesh, eye_)});
    }
  }
  // Near to far, so the depth test can reject hidden pixels before they are shaded.
  std::sort(opaque_.begin(), opaque_.end(), [](const Draw& a, const Draw& b) { return a.distance < b.distance; });
  // Far to near, over what is solid, without hiding each other.
  std::sort(translucent_.begin(), translucent_.end(),
            [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
}

void SceneRenderer::draw(const SceneSnapshot& snapshot, int width, int height) {
  draw_calls_ = 0;
  const platform::SceneLighting& lighting = snapshot.lighting;
  const platform::Color clear = lighting.fog ? lighting.fogColor : platform::Color(0.02f, 0.02f, 0.03f, 1);
  glViewport(0, 0, width, height);
  // glClear obeys the depth mask, so writing must be on for the depth buffer to be cleared.
  glDepthMask(GL_TRUE);
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Without a camera the frame is still cleared to the background. A zero height must also stop
  // here, before the aspect ratio divides by it.
  if (!snapshot.camera.found || width <= 0 || height <= 0) return;

  const CameraView& cam = snapshot.camera;
  eye_ = cam.position;
  const glm::mat4 view_projection =
      client::view_projection(cam, static_cast<float>(width) / static_cast<float>(height), far_plane_for(snapshot));
  gather(snapshot, view_projection);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Quads are seen from both sides, and the shader turns the normal toward the eye.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(vao_);
  frame_ = {view_projection,
            eye_,
            {lighting.ambient.r, lighting.ambient.g, lighting.ambient.b},
            {lighting.fogColor.r, lighting.fogColor.g, lighting.fogColor.b},
            lighting.fog ? 1 : 0,
            lighting.fogStart,
            lighting.fogEnd};
  ++frame_number_;
  // Forces the first draw to bind and upload everything: the cached light indices refer to the
  // last snapshot, and the program was unbound at the end of the last frame.
  current_ = nullptr;

  for (const Draw& d : opaque_) draw_mesh(snapshot, *d.mesh);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Still tested against solid depth, but no longer written.
  glDepthMask(GL_FALSE);
  for (const Draw& d : translucent_) draw_mesh(snapshot, *d.mesh);
  // Sprites lie on floors and walls: pulled toward the eye so they do not flicker into them.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  // One call serves all sprites, since they share the program without lights; they are drawn in
  // snapshot order.
  use_lights(snapshot, nullptr);
  for (const SpriteItem& sprite : snapshot.sprites) draw_sprite(sprite, cam.rotation);
  glDisable(GL_POLYGON_OFFSET_FILL);
  // From here the state is put back, so that whatever draws next does not inherit a locked depth
  // buffer or blending.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace client
