#pragma once
// GLSL programs written once for OpenGL 3.3 core and OpenGL ES 3.0 / WebGL2:
// the sources below a version line are the same for both, and only that
// line is chosen by the build.

#include <string>
#include <string_view>

#include "client/render/gl.h"

namespace client {

/// "#version 330 core" on the desktop, "#version 300 es" on the web.
std::string_view glsl_version_line();

/// A linked program; throws std::runtime_error with the compiler's log.
class ShaderProgram {
 public:
  ShaderProgram(std::string_view vertex_body, std::string_view fragment_body);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  GLuint id() const { return program_; }
  GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }

 private:
  GLuint program_ = 0;
};

}  // namespace client
