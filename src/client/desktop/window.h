#pragma once
// The SDL window with its OpenGL context: 3.3 core (every call the renderer
// makes is also in ES 3.0), resizable, full screen on request.

#include <SDL.h>

#include <string>

namespace client {

class Window {
 public:
  /// Opens the window; throws std::runtime_error saying why it could not (no
  /// display, no GL 3.3), with a hint for a machine without a display.
  Window(const std::string& title, int width, int height, bool fullscreen);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  SDL_GLContext context() const { return context_; }
  /// Pixels of the drawable (the GL viewport), which may differ from the window's size in points.
  void drawable_size(int* width, int* height) const { SDL_GL_GetDrawableSize(window_, width, height); }
  void toggle_fullscreen();
  void swap() { SDL_GL_SwapWindow(window_); }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

}  // namespace client
