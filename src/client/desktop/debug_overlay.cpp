/*
 * Draws a text panel over the frame with Dear ImGui. The constructor sets up ImGui's context and
 * its SDL and OpenGL backends, draw() builds the panel anew for each frame it is shown, and the
 * destructor takes the setup down. Between calls the class itself keeps just the frame history and
 * the shown flag; everything else is read from the world, the snapshot and the platform services.
 */
#include "client/desktop/debug_overlay.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "runtime/world.h"

namespace client {

namespace {

// The enemies' state machine field, read by name through the registry: the
// client knows no game class.
constexpr const char* kEnemyClass = "EnemySightNew";
constexpr const char* kStateField = "state";
constexpr float kGazeReach = 20.0f;

}  // namespace

DebugOverlay::DebugOverlay(SDL_Window* window, SDL_GLContext context) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  // Without this ImGui would write an imgui.ini into the working directory.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window, context);
  ImGui_ImplOpenGL3_Init("#version 330 core");
}

// The backends go first because they keep their data in the ImGui context, and the GL context must
// still exist while they free their objects.
DebugOverlay::~DebugOverlay() {
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

void DebugOverlay::draw(const runtime::World& world, const SceneSnapshot& snapshot, const FrameTimes& times, int width,
                        int height) {
  // Recorded even while hidden, so the graph already has its history when the overlay opens. The
  // index wraps: after slot 119 comes slot 0.
  frame_history_[history_at_] = static_cast<float>(times.frame_ms);
  history_at_ = (history_at_ + 1) % frame_history_.size();
  if (!shown_) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // Replaces the size the SDL backend has just set, so one ImGui unit is one drawable pixel. It
  // has to come before ImGui::NewFrame, which reads it.
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(8, 8));
  ImGui::SetNextWindowBgAlpha(0.75f);
  ImGui::Begin("debug", nullptr,
               ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoDecoration);
  ImGui::Text("scene %s, frame %.2f ms (%.0f fps)", world.current_scene().c_str(), times.frame_ms,
              times.frame_ms > 0 ? 1000.0 / times.frame_ms : 0.0);
  // history_at_ is the next slot to overwrite, so the oldest one; passed as the offset, it puts
  // the newest frame at the right end.
  ImGui::PlotLines("##frames", frame_history_.data(), static_cast<int>(frame_history_.size()),
                   static_cast<int>(history_at_), nullptr, 0.0f, 50.0f, ImVec2(240, 40));
  ImGui::Text("game %.3f ms, client %.3f ms, %d draws", times.game_ms, times.client_ms, times.draw_calls);
  ImGui::Text("%zu shapes, %zu sprites, %zu lights", snapshot.meshes.size(), snapshot.sprites.size(),
              snapshot.lights.size());
  for (const platform::Component* enemy : world.find_components(kEnemyClass)) {
    const platform::FieldInfo* field = enemy->class_info()->field(kStateField);
    if (field == nullptr) continue;
    ImGui::Text("%s: %s %s", enemy->game_object().path().c_str(), kStateField, field->write(*enemy).dump().c_str());
  }
  if (snapshot.camera.found && platform::services().physics != nullptr) {
    platform::RaycastHit hit;
    const platform::Vec3 forward = platform::rotate(snapshot.camera.rotation, platform::axis::forward);
    if (platform::services().physics->raycast(snapshot.camera.position, forward, kGazeReach, &hit))
      ImGui::Text("gaze: %s at %.2f m", hit.object != nullptr ? hit.object->path().c_str() : "?", hit.distance);
    else
      ImGui::Text("gaze: nothing within %.0f m", kGazeReach);
  }
  ImGui::End();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace client
