#pragma once
// The OpenGL API the renderer may use: the desktop build sees only the core
// profile's declarations (no legacy calls compile), and every call it makes
// is also in OpenGL ES 3.0, which the web build (WebGL2) gets from GLES3.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif
