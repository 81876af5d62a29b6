#include "client/render/scene_renderer.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

namespace client {

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_model;
uniform mat4 u_view_projection;
uniform mat3 u_normal_matrix;
out vec3 v_world;
out vec3 v_normal;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_normal = u_normal_matrix * a_normal;
  gl_Position = u_view_projection * world;
}
)";

constexpr const char* kFragment = R"(
precision highp float;
#define MAX_LIGHTS 8
in vec3 v_world;
in vec3 v_normal;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform int u_lit;
uniform vec3 u_ambient;
uniform vec3 u_eye;
uniform int u_fog;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
uniform int u_light_count;
uniform vec4 u_light_position[MAX_LIGHTS];  // w: 0 directional, 1 from a point
uniform vec3 u_light_direction[MAX_LIGHTS];
uniform vec3 u_light_color[MAX_LIGHTS];
uniform vec2 u_light_params[MAX_LIGHTS];  // range, cosine of the cone's half angle (-1: no cone)
layout(location = 0) out vec4 o_color;
void main() {
  vec3 to_eye = u_eye - v_world;
  vec3 n = normalize(v_normal);
  // Seen from both sides: the normal faces the eye.
  if (dot(n, to_eye) < 0.0) n = -n;
  vec3 rgb = u_color.rgb;
  if (u_lit == 1) {
    vec3 light = u_ambient;
    for (int i = 0; i < MAX_LIGHTS; ++i) {
      if (i >= u_light_count) break;
      vec3 l;
      float fade = 1.0;
      if (u_light_position[i].w == 0.0) {
        l = -u_light_direction[i];
      } else {
        vec3 d = u_light_position[i].xyz - v_world;
        float dist = length(d);
        l = d / max(dist, 1e-4);
        fade = clamp(1.0 - dist / u_light_params[i].x, 0.0, 1.0);
        fade *= fade;
        float cone = u_light_params[i].y;
        if (cone > -1.0) fade *= smoothstep(cone, mix(cone, 1.0, 0.25), dot(-l, u_light_direction[i]));
      }
      light += u_light_color[i] * fade * max(dot(n, l), 0.0);
    }
    rgb *= light;
  }
  if (u_fog == 1) {
    float f = clamp((length(to_eye) - u_fog_range.x) / (u_fog_range.y - u_fog_range.x), 0.0, 1.0);
    rgb = mix(rgb, u_fog_color, f);
  }
  o_color = vec4(rgb + u_emission, u_color.a);
}
)";

glm::mat4 pose(platform::Vec3 position, platform::Quat rotation, platform::Vec3 scale) {
  return glm::scale(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation), scale);
}

}  // namespace

SceneRenderer::SceneRenderer() : geometry_(make_primitive_geometry()) {
  program_ = std::make_unique<ShaderProgram>(kVertex, kFragment);
  const GLuint p = program_->id();
  const auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
  u_ = {at("u_model"),
        at("u_view_projection"),
        at("u_normal_matrix"),
        at("u_color"),
        at("u_emission"),
        at("u_lit"),
        at("u_ambient"),
        at("u_eye"),
        at("u_fog"),
        at("u_fog_color"),
        at("u_fog_range"),
        at("u_light_count"),
        at("u_light_position"),
        at("u_light_direction"),
        at("u_light_color"),
        at("u_light_params")};
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry_.vertices.size() * sizeof(Vertex)),
               geometry_.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glBindVertexArray(0);
}

SceneRenderer::~SceneRenderer() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void SceneRenderer::use_lights(const SceneSnapshot& snapshot) {
  lights_.assign(snapshot.lights.begin(), snapshot.lights.end());
  // Directional lights first, then by how near the eye the light's reach comes.
  const auto score = [this](const LightItem& l) {
    return l.type == platform::LightType::directional ? -1e9f : glm::length(l.position - eye_) - l.range;
  };
  const std::size_t n = std::min<std::size_t>(lights_.size(), kMaxLights);
  std::partial_sort(lights_.begin(), lights_.begin() + static_cast<std::ptrdiff_t>(n), lights_.end(),
                    [&](const LightItem& a, const LightItem& b) { return score(a) < score(b); });
  float position[kMaxLights * 4] = {}, direction[kMaxLights * 3] = {}, color[kMaxLights * 3] = {},
                              params[kMaxLights * 2] = {};
  for (std::size_t i = 0; i < n; ++i) {
    const LightItem& l = lights_[i];
    const bool directional = l.type == platform::LightType::directional;
    position[4 * i] = l.position.x;
    position[4 * i + 1] = l.position.y;
    position[4 * i + 2] = l.position.z;
    position[4 * i + 3] = directional ? 0.0f : 1.0f;
    for (int k = 0; k < 3; ++k) {
      direction[3 * i + k] = l.direction[k];
      color[3 * i + k] = l.color[k];
    }
    params[2 * i] = std::max(l.range, 1e-3f);
    params[2 * i + 1] = l.spot_cos;
  }
  glUniform1i(u_.light_count, static_cast<GLint>(n));
  glUniform4fv(u_.light_position, kMaxLights, position);
  glUniform3fv(u_.light_direction, kMaxLights, direction);
  glUniform3fv(u_.light_color, kMaxLights, color);
  glUniform2fv(u_.light_params, kMaxLights, params);
}

void SceneRenderer::draw_shape(const ShapeRange& range, const glm::mat4& model, const platform::Color& color,
                               const platform::Color& emission, bool lit) {
  const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
  glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(u_.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal));
  glUniform4f(u_.color, color.r, color.g, color.b, color.a);
  glUniform3f(u_.emission, emission.r, emission.g, emission.b);
  glUniform1i(u_.lit, lit ? 1 : 0);
  glDrawArrays(GL_TRIANGLES, static_cast<GLint>(range.first), static_cast<GLsizei>(range.count));
  ++draw_calls_;
}

void SceneRenderer::draw_mesh(const MeshItem& mesh) {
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
      const platform::Vec3 up = platform::rotate(mesh.rotation, {0, body * 0.5f, 0});
      draw_shape(geometry_.cylinder, pose(mesh.position, mesh.rotation, {size.x, body, size.z}), m.color, m.emission,
                 true);
      const platform::Vec3 cap{size.x, size.x, size.z};
      draw_shape(geometry_.hemisphere, pose(mesh.position + up, mesh.rotation, cap), m.color, m.emission, true);
      const platform::Quat down = mesh.rotation * platform::angle_axis(180.0f, platform::axis::right);
      draw_shape(geometry_.hemisphere, pose(mesh.position - up, down, cap), m.color, m.emission, true);
      return;
    }
  }
}

void SceneRenderer::draw_sprite(const SpriteItem& sprite, const platform::Quat& camera_rotation) {
  const platform::Quat rotation = sprite.billboard ? camera_rotation : sprite.rotation;
  draw_shape(geometry_.quad,
             pose(sprite.position, rotation, {std::max(sprite.size.x, 1e-4f), std::max(sprite.size.y, 1e-4f), 1}),
             sprite.color, {0, 0, 0, 1}, false);
}

void SceneRenderer::draw(const SceneSnapshot& snapshot, int width, int height) {
  draw_calls_ = 0;
  const platform::SceneLighting& lighting = snapshot.lighting;
  const platform::Color clear = lighting.fog ? lighting.fogColor : platform::Color(0.02f, 0.02f, 0.03f, 1);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!snapshot.camera.found || width <= 0 || height <= 0) return;

  const CameraView& cam = snapshot.camera;
  eye_ = cam.position;
  const glm::mat4 view_projection =
      client::view_projection(cam, static_cast<float>(width) / static_cast<float>(height));

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(program_->id());
  glBindVertexArray(vao_);
  glUniformMatrix4fv(u_.view_projection, 1, GL_FALSE, glm::value_ptr(view_projection));
  glUniform3f(u_.eye, eye_.x, eye_.y, eye_.z);
  glUniform3f(u_.ambient, lighting.ambient.r, lighting.ambient.g, lighting.ambient.b);
  glUniform1i(u_.fog, lighting.fog ? 1 : 0);
  glUniform3f(u_.fog_color, lighting.fogColor.r, lighting.fogColor.g, lighting.fogColor.b);
  glUniform2f(u_.fog_range, lighting.fogStart, lighting.fogEnd);
  use_lights(snapshot);

  translucent_.clear();
  for (const MeshItem& mesh : snapshot.meshes) {
    if (mesh.material->color.a < 0.999f) {
      translucent_.push_back(&mesh);
      continue;
    }
    draw_mesh(mesh);
  }
  // Far to near, over what is solid, without hiding each other.
  std::sort(translucent_.begin(), translucent_.end(), [this](const MeshItem* a, const MeshItem* b) {
    return glm::length(a->position - eye_) > glm::length(b->position - eye_);
  });
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const MeshItem* mesh : translucent_) draw_mesh(*mesh);
  // Sprites lie on floors and walls: pulled toward the eye so they do not flicker into them.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  for (const SpriteItem& sprite : snapshot.sprites) draw_sprite(sprite, cam.rotation);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

}  // namespace client
