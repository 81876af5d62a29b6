// The game in a phone's browser (see web_app.h): a WebGL2 context on the
// page's canvas, then one frame per animation frame for as long as the page
// is open. The page's state for its scripts (and the browser test) is in
// Module.haunted: the scene shown and the frames' cost. The run is recorded
// throughout; the page saves it on F9 or its button (recording_download.h).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "client/web/browser.h"
#include "client/web/page_hooks.h"
#include "client/web/recording_download.h"
#include "client/web/web_app.h"
#include "runtime/world.h"

namespace {

std::unique_ptr<client::WebApp> g_app;

EM_JS(void, js_publish, (const char* scene, long frames, double game_ms),
      { Module.haunted = {scene : UTF8ToString(scene), frames : frames, gameMs : game_ms}; });

EM_JS(void, js_show_failure, (const char* message), {
  var box = document.getElementById("failure");
  if (box) {
    box.textContent = UTF8ToString(message);
    box.style.display = "block";
  }
});

EM_BOOL on_animation_frame(double now_ms, void*) {
  try {
    g_app->frame(now_ms);
  } catch (const std::exception& e) {
    std::cerr << "haunted: " << e.what() << '\n';
    js_show_failure(e.what());
    return EM_FALSE;
  }
  js_publish(g_app->world().current_scene().c_str(), g_app->frames(), g_app->game_ms_total());
  return EM_TRUE;
}

}  // namespace

/// The page's F9 and its "save a recording" button.
extern "C" EMSCRIPTEN_KEEPALIVE void haunted_save_recording() {
  if (g_app != nullptr) client::offer_recording_download(*g_app);
}

int main() {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.depth = EM_TRUE;
  attributes.antialias = EM_FALSE;
  attributes.preserveDrawingBuffer = EM_TRUE;  // screenshots read the last frame
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
  if (context <= 0) {
    js_show_failure("This browser offers no WebGL2, which the game needs.");
    return 1;
  }
  emscripten_webgl_make_context_current(context);
  client::WebOptions options;
  if (const std::string scene = client::browser::url_parameter("scene"); !scene.empty()) options.scene = scene;
  if (const std::string dt = client::browser::url_parameter("frame_time"); !dt.empty())
    options.fixed_frame_time = std::atof(dt.c_str());
  options.lockstep = client::browser::url_parameter("lockstep") == "1";
  const auto flag = [](const char* name, const char* on, const char* off) -> std::optional<bool> {
    const std::string value = client::browser::url_parameter(name);
    if (value == on) return true;
    if (value == off) return false;
    return std::nullopt;
  };
  options.stick_on_right = flag("stick", "right", "left");
  options.captions = flag("captions", "1", "0");
  options.vibration = flag("vibration", "1", "0");
  try {
    g_app = std::make_unique<client::WebApp>(options);
    client::set_page_hooks_app(g_app.get());
  } catch (const std::exception& e) {
    std::cerr << "haunted: " << e.what() << '\n';
    js_show_failure(e.what());
    return 1;
  }
  emscripten_request_animation_frame_loop(&on_animation_frame, nullptr);
  return 0;
}
