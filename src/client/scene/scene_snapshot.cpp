/*
 * Flattens the world's tree of objects into the lists one frame is drawn and played from. take()
 * empties the lists, then walks the kept roots and after them the scene roots, parent before
 * children, and each running component of an active object adds its entry. The camera is settled
 * during the same walk, with the best priority so far handed down by reference. Materials,
 * canvases and audio sources are held by pointer, so a snapshot must not outlive the components
 * and objects it was taken from.
 */
#include "client/scene/scene_snapshot.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "platform/audio_source.h"
#include "platform/game_object.h"
#include "platform/particle_system.h"
#include "platform/rect_transform.h"
#include "platform/widgets.h"
#include "runtime/world.h"

namespace client {

namespace {

using platform::GameObject;

// Null both when the component is missing and when it does not run, so callers need a single test.
template <class T>
const T* running(const GameObject& object) {
  const T* c = object.get_component<T>();
  return c != nullptr && c->runs() ? c : nullptr;
}

// The object's mesh or sprite serves as the pattern for its particles: one copy at each particle's
// position, all with the object's rotation. With neither renderer running, nothing is added.
void add_particles(const platform::ParticleSystem& particles, const GameObject& object, SceneSnapshot& out) {
  const platform::Quat rotation = object.transform().rotation();
  if (const auto* mesh = running<platform::MeshRenderer>(object)) {
    for (std::size_t i = 0; i < particles.particle_count(); ++i)
      out.meshes.push_back({particles.particle_position(i) + platform::rotate(rotation, mesh->center), rotation,
                            mesh->shape, mesh->size, &mesh->material});
  }
  if (const auto* sprite = running<platform::SpriteRenderer>(object)) {
    // Particle sprites are billboards whatever the component's own setting says.
    for (std::size_t i = 0; i < particles.particle_count(); ++i)
      out.sprites.push_back({particles.particle_position(i), rotation, sprite->size, sprite->color, true});
  }
}

void add_object(const GameObject& object, SceneSnapshot& out, int& camera_priority) {
  const platform::Transform& t = object.transform();
  // A running particle system replaces the object's own shape and sprite, which would otherwise be
  // drawn once more at the object itself.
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
    // The angle is the cone's full width, hence the half: 60 degrees gives cos 30, about 0.866.
    // Other lights keep the -1 that means no cone.
    if (light->type == platform::LightType::spot) item.spot_cos = std::cos(glm::radians(light->spotAngle * 0.5f));
    out.lights.push_back(item);
  }
  // The first camera is taken whatever its priority, even a negative one; after that >= lets a
  // later one win a tie. Priorities 1, 3, 3, 2 in walk order leave the third.
  if (const auto* camera = running<platform::Camera>(object);
      camera != nullptr && (!out.camera.found || camera->priority >= camera_priority)) {
    out.camera = {true, t.position(), t.rotation(), camera->fieldOfView};
    camera_priority = camera->priority;
  }
  if (running<platform::Canvas>(object) != nullptr) out.canvases.push_back(&object);
  if (const auto* audio = running<platform::AudioSource>(object)) out.audio_sources.push_back(audio);
}

// An inactive object hides its whole subtree, as the walk returns before reaching its children.
void walk(const GameObject& object, SceneSnapshot& out, int& camera_priority) {
  if (!object.active_self()) return;
  add_object(object, out, camera_priority);
  for (std::size_t i = 0; i < object.child_count(); ++i)
    walk(object.child(static_cast<std::ptrdiff_t>(i)), out, camera_priority);
}

}  // namespace

void SceneSnapshot::take(const runtime::World& world) {
  meshes.clear();
  sprites.clear();
  lights.clear();
  canvases.clear();
  audio_sources.clear();
  camera = {};
  lighting = world.lighting();
  int camera_priority = 0;
  // Scene roots come second, so their cameras win ties against kept ones and their canvases follow
  // in the list.
  for (const auto& root : world.kept_roots()) walk(*root, *this, camera_priority);
  for (const auto& root : world.scene_roots()) walk(*root, *this, camera_priority);
}

glm::mat4 view_projection(const CameraView& camera, float aspect, float far_plane) {
  const platform::Vec3 forward = platform::rotate(camera.rotation, platform::axis::forward);
  const platform::Vec3 up = platform::rotate(camera.rotation, platform::axis::up);
  const glm::mat4 view = glm::lookAtLH(camera.position, camera.position + forward, up);
  // At 0 or 180 degrees the projection degenerates, so the angle is held inside that. The far
  // plane is likewise kept at 0.5 or more, beyond the near one at 0.25.
  const float fov = glm::radians(std::clamp(camera.field_of_view, 1.0f, 179.0f));
  return glm::perspectiveLH_NO(fov, aspect, kNearPlane, std::max(far_plane, kNearPlane * 2)) * view;
}

// Makes the full walk and drops all but the camera, so code that already has a snapshot should
// read its camera instead.
CameraView frame_camera(const runtime::World& world) {
  SceneSnapshot snapshot;
  snapshot.take(world);
  return snapshot.camera;
}

}  // namespace client
