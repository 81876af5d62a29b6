#include "client/scene/scene_snapshot.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "platform/audio_source.h"
#include "platform/camera_path.h"
#include "platform/first_person_controller.h"
#include "platform/game_object.h"
#include "platform/particle_system.h"
#include "platform/rect_transform.h"
#include "platform/widgets.h"
#include "runtime/world.h"

namespace client {

namespace {

using platform::GameObject;

template <class T>
const T* running(const GameObject& object) {
  const T* c = object.get_component<T>();
  return c != nullptr && c->runs() ? c : nullptr;
}

void add_particles(const platform::ParticleSystem& particles, const GameObject& object, SceneSnapshot& out) {
  const platform::Quat rotation = object.transform().rotation();
  if (const auto* mesh = running<platform::MeshRenderer>(object)) {
    for (std::size_t i = 0; i < particles.particle_count(); ++i)
      out.meshes.push_back({particles.particle_position(i) + platform::rotate(rotation, mesh->center), rotation,
                            mesh->shape, mesh->size, &mesh->material});
  }
  if (const auto* sprite = running<platform::SpriteRenderer>(object)) {
    for (std::size_t i = 0; i < particles.particle_count(); ++i)
      out.sprites.push_back({particles.particle_position(i), rotation, sprite->size, sprite->color, true});
  }
}

// A camera with a running component of its own besides the camera (the mover
// the game switches on to look at what caught the player).
bool driven_by_own_component(const GameObject& object, const platform::Camera& camera) {
  for (const auto& c : object.components()) {
    if (c.get() != &camera && c->alive() && c->runs()) return true;
  }
  return false;
}

void add_object(const GameObject& object, SceneSnapshot& out) {
  const platform::Transform& t = object.transform();
  if (const auto* particles = running<platform::ParticleSystem>(object)) {
    add_particles(*particles, object, out);
  } else {
    if (const auto* mesh = running<platform::MeshRenderer>(object))
      out.meshes.push_back({t.position() + platform::rotate(t.rotation(), mesh->center), t.rotation(), mesh->shape,
                            mesh->size, &mesh->material});
    if (const auto* sprite = running<platform::SpriteRenderer>(object); sprite != nullptr && sprite->color.a > 0)
      out.sprites.push_back({t.position(), t.rotation(), sprite->size, sprite->color, sprite->billboard});
  }
  if (const auto* light = running<platform::Light>(object)) {
    LightItem item;
    item.type = light->type;
    item.position = t.position();
    item.direction = t.forward();
    item.color = platform::Vec3(light->color) * light->intensity;
    item.range = light->range;
    if (light->type == platform::LightType::spot) item.spot_cos = std::cos(glm::radians(light->spotAngle * 0.5f));
    out.lights.push_back(item);
  }
  if (const auto* camera = running<platform::Camera>(object)) {
    const CameraView view{true, t.position(), t.rotation(), camera->fieldOfView};
    const auto* controller = object.get_component_in_parent<platform::FirstPersonController>();
    if (controller != nullptr && controller->runs()) {
      out.cameras.player = view;
    } else if (driven_by_own_component(object, *camera)) {
      out.cameras.moved = view;
    }
    out.cameras.last = view;
  }
  if (const auto* path = running<platform::CameraPathAnimator>(object)) {
    const GameObject& flown = path->camera ? *path->camera : object;
    out.cameras.flown = &flown;
  }
  if (running<platform::Canvas>(object) != nullptr) out.canvases.push_back(&object);
  if (const auto* audio = running<platform::AudioSource>(object)) out.audio_sources.push_back(audio);
}

void walk(const GameObject& object, SceneSnapshot& out) {
  if (!object.active_self()) return;
  add_object(object, out);
  for (std::size_t i = 0; i < object.child_count(); ++i) walk(object.child(static_cast<std::ptrdiff_t>(i)), out);
}

}  // namespace

void SceneSnapshot::take(const runtime::World& world) {
  meshes.clear();
  sprites.clear();
  lights.clear();
  canvases.clear();
  audio_sources.clear();
  camera = {};
  cameras = {};
  lighting = world.lighting();
  for (const auto& root : world.kept_roots()) walk(*root, *this);
  for (const auto& root : world.scene_roots()) walk(*root, *this);
  camera = cameras.last;
  if (cameras.player.found) camera = cameras.player;
  if (cameras.moved.found) camera = cameras.moved;
  if (cameras.flown != nullptr && cameras.flown->active_in_hierarchy()) {
    if (const auto* c = running<platform::Camera>(*cameras.flown)) {
      const platform::Transform& t = cameras.flown->transform();
      camera = {true, t.position(), t.rotation(), c->fieldOfView};
    }
  }
}

glm::mat4 view_projection(const CameraView& camera, float aspect) {
  const platform::Vec3 forward = platform::rotate(camera.rotation, platform::axis::forward);
  const platform::Vec3 up = platform::rotate(camera.rotation, platform::axis::up);
  const glm::mat4 view = glm::lookAtLH(camera.position, camera.position + forward, up);
  const float fov = glm::radians(std::clamp(camera.field_of_view, 1.0f, 179.0f));
  return glm::perspectiveLH_NO(fov, aspect, kNearPlane, kFarPlane) * view;
}

CameraView frame_camera(const runtime::World& world) {
  SceneSnapshot snapshot;
  snapshot.take(world);
  return snapshot.camera;
}

}  // namespace client
