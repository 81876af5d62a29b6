#pragma once
// The world's lit, fogged shading as one program per count of spot and other
// lights, each with its light loop unrolled at compile time. On a software
// rasteriser (llvmpipe) a loop over a uniform count, or one that breaks out
// early, shades every pixel as if all its lights were there; a program made
// for exactly the lights that reach a shape pays for those alone. Directional
// and point lights share one branch-free formula; only spots test their cone.

#include <array>
#include <memory>

#include "client/render/gl.h"
#include "client/render/shader.h"

namespace client {

inline constexpr int kMaxLights = 4;  // that light one shape: each costs every pixel of it
inline constexpr int kMaxSpots = 2;   // of them

struct LitUniforms {
  GLint model, view_projection, normal_matrix, color, emission, lit, ambient, eye, fog, fog_color, fog_range,
      light_position, light_direction, light_color, light_params;
};

struct LitProgram {
  std::unique_ptr<ShaderProgram> program;
  LitUniforms u{};
};

class LitPrograms {
 public:
  /// Compiles every program; throws std::runtime_error with the compiler's log.
  LitPrograms();
  /// The program for `spots` spot lights followed by `others` directional or point
  /// lights (spots <= kMaxSpots, spots + others <= kMaxLights).
  const LitProgram& get(int spots, int others) const {
    return programs_[static_cast<std::size_t>(spots * (kMaxLights + 1) + others)];
  }

 private:
  std::array<LitProgram, (kMaxSpots + 1) * (kMaxLights + 1)> programs_;
};

}  // namespace client
