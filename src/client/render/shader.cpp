/*
 * Builds a GL program from two GLSL bodies, putting the build's version line in front of each. A
 * failed compile or link becomes an exception carrying GL's log, and the GL objects made up to
 * then are deleted first, so a constructed ShaderProgram holds a linked program.
 */
#include "client/render/shader.h"

#include <stdexcept>

namespace client {

std::string_view glsl_version_line() {
#ifdef __EMSCRIPTEN__
  return "#version 300 es\n";
#else
  return "#version 330 core\n";
#endif
}

namespace {

GLuint compile(GLenum kind, std::string_view body) {
  // GLSL wants #version ahead of everything but blanks and comments, so a body must not bring its
  // own.
  const std::string source = std::string(glsl_version_line()) + std::string(body);
  const GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw std::runtime_error(std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                             " shader does not compile: " + log);
  }
  return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(std::string_view vertex_body, std::string_view fragment_body) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex_body);
  GLuint fs = 0;
  // The destructor does not run when a constructor throws, so the vertex shader has to be deleted
  // here.
  try {
    fs = compile(GL_FRAGMENT_SHADER, fragment_body);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // Attached shaders are only marked for deletion; GL frees them once the program that holds them
  // goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    glDeleteProgram(program_);
    throw std::runtime_error(std::string("shader program does not link: ") + log);
  }
}

ShaderProgram::~ShaderProgram() { glDeleteProgram(program_); }

}  // namespace client
