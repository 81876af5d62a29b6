/*
 * Builds the fragment shader once per allowed pair of light counts by putting two defines ahead of
 * the shared source, and looks up the uniform locations of each result. Spots fill the first array
 * slots, so the shader tells a spot by its index alone. A light fades with the square of what
 * remains of its range: with range 10, a surface 5 away gets a quarter of the light.
 */
#include "client/render/lit_programs.h"

#include <string>

namespace client {

namespace {

// Normals have a matrix of their own because uneven scaling would tilt them off the surface. Their
// length is restored in the fragment shader, after interpolation.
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

// Light i: position (w 1), or for a directional light the way toward it (w 0);
// params: 1 / range (0 for a directional light), and for a spot the start of
// its cone's edge and 1 / the edge's width, in cosines.
constexpr const char* kFragment = R"(
precision highp float;
#define LIGHTS (SPOTS + OTHERS)
#define ARRAY (LIGHTS > 0 ? LIGHTS : 1)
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
uniform vec4 u_light_position[ARRAY];
uniform vec3 u_light_direction[ARRAY];
uniform vec3 u_light_color[ARRAY];
uniform vec3 u_light_params[ARRAY];
layout(location = 0) out vec4 o_color;
void main() {
  vec3 to_eye = u_eye - v_world;
  vec3 n = normalize(v_normal);
  // Seen from both sides: the normal faces the eye.
  if (dot(n, to_eye) < 0.0) n = -n;
  vec3 rgb = u_color.rgb;
  if (u_lit == 1) {
    vec3 light = u_ambient;
    for (int i = 0; i < LIGHTS; ++i) {
      vec3 d = u_light_position[i].xyz - v_world * u_light_position[i].w;
      float inverse = inversesqrt(max(dot(d, d), 1e-8));
      vec3 l = d * inverse;
      float fade = clamp(1.0 - dot(d, d) * inverse * u_light_params[i].x, 0.0, 1.0);
      fade *= fade;
      if (i < SPOTS) {
        float t = clamp((dot(-l, u_light_direction[i]) - u_light_params[i].y) * u_light_params[i].z, 0.0, 1.0);
        fade *= t * t * (3.0 - 2.0 * t);
      }
      light += u_light_color[i] * (fade * max(dot(n, l), 0.0));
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

}  // namespace

LitPrograms::LitPrograms() {
  for (int spots = 0; spots <= kMaxSpots; ++spots) {
    for (int others = 0; spots + others <= kMaxLights; ++others) {
      // The same index formula as get: 1 spot and 2 others give 1 * 5 + 2 = 7. Twelve pairs are
      // compiled into fifteen slots; pairs with more than kMaxLights in total keep a null program
      // and must not be asked for.
      LitProgram& p = programs_[static_cast<std::size_t>(spots * (kMaxLights + 1) + others)];
      const std::string fragment =
          "#define SPOTS " + std::to_string(spots) + "\n#define OTHERS " + std::to_string(others) + "\n" + kFragment;
      p.program = std::make_unique<ShaderProgram>(kVertex, fragment);
      const auto at = [id = p.program->id()](const char* name) { return glGetUniformLocation(id, name); };
      // The order must follow the fields of LitUniforms exactly; all are GLint, so a swap would
      // compile unnoticed. A uniform the linker dropped, such as the light arrays in the program
      // without lights, gets -1, which glUniform calls ignore.
      p.u = {at("u_model"),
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
             at("u_light_position"),
             at("u_light_direction"),
             at("u_light_color"),
             at("u_light_params")};
    }
  }
}

}  // namespace client
