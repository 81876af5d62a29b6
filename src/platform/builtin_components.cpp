/*
 * Adds the engine's component classes to the shared registry, each under the string that find()
 * looks it up by. A repeated call returns early, so callers need not track whether it has already
 * run.
 */
#include "platform/builtin_components.h"

#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/camera_path.h"
#include "platform/character_mover.h"
#include "platform/colliders.h"
#include "platform/first_person_controller.h"
#include "platform/input_widgets.h"
#include "platform/navigation_agent.h"
#include "platform/particle_system.h"
#include "platform/rect_transform.h"
#include "platform/registry.h"
#include "platform/rendering.h"
#include "platform/rigidbody.h"
#include "platform/widgets.h"

namespace platform {

void register_builtin_components() {
  Registry& r = registry();
  // One name stands for the whole set: once "Text" is found, the entries below count as registered
  // too. If that entry is renamed or removed, this test must change with it, or a second call
  // would add the classes again.
  if (r.find("Text") != nullptr) return;
  r.add<Text>("Text");
  r.add<Image>("Image");
  r.add<SpriteRenderer>("SpriteRenderer");
  r.add<Button>("Button");
  r.add<Slider>("Slider");
  r.add<Camera>("Camera");
  r.add<AudioSource>("AudioSource");
  r.add<Animator>("Animator");
  r.add<CameraPathAnimator>("CameraPathAnimator");
  r.add<BoxCollider>("BoxCollider");
  r.add<SphereCollider>("SphereCollider");
  r.add<CapsuleCollider>("CapsuleCollider");
  r.add<NavigationAgent>("NavigationAgent");
  r.add<CharacterMover>("CharacterMover");
  r.add<Rigidbody>("Rigidbody");
  r.add<FirstPersonController>("FirstPersonController");
  r.add<ParticleSystem>("ParticleSystem");
  r.add<OnScreenStick>("OnScreenStick");
  r.add<OnScreenButton>("OnScreenButton");
  r.add<Canvas>("Canvas");
  r.add<RectTransform>("RectTransform");
  r.add<MeshRenderer>("MeshRenderer");
  r.add<Light>("Light");
}

}  // namespace platform
