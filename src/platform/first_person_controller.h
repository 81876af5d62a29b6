#pragma once
// The first-person controller: a capsule rigid body that walks from the
// virtual axes "Horizontal" (strafe) and "Vertical" (forward / back) in its
// physics steps, jumps on the button "Jump" while grounded, and turns the view
// through a look component on its own object every frame.
//
// The look component is game code the engine does not know: the controller
// finds it by its registered class name (`lookClass`, "MouseLook") and calls
// its operations "Init" when it starts and "LookRotation" every frame unless
// the time scale is 0, each with the camera object as the argument; the
// character is their common object. After each look step, while grounded (or
// with `airControl`), the body's velocity turns with the change of yaw, so
// that running keeps its direction relative to the view.
//
// Disabled, it neither walks nor looks, and its walking stops at once. A
// kinematic body is never moved by it (death, the enemy's grip).

#include <string>

#include "platform/component.h"
#include "platform/ref.h"

namespace platform {

template <class T>
class ClassBuilder;
struct OperationInfo;
class Rigidbody;
class CapsuleCollider;

class FirstPersonController : public Component {
 public:
  Ref<GameObject> cam;                  // the camera; none: the first child carrying a Camera
  std::string lookClass = "MouseLook";  // registered class of the look component on this object
  float forwardSpeed = 8.0f;            // units/s walking forward [Limit: >= 0]
  float backwardSpeed = 4.0f;           // units/s walking back [Limit: >= 0]
  float strafeSpeed = 4.0f;             // units/s sideways [Limit: >= 0]
  float jumpSpeed = 5.0f;               // upward units/s a jump starts with [Limit: >= 0]
  float groundCheckDistance = 0.1f;     // how far below the capsule the ground still counts
  bool airControl = false;              // steer and turn the velocity in the air too

  /// Whether the last ground probe found ground under the capsule.
  bool grounded() const { return grounded_; }
  /// The look component found at start, or nullptr.
  Component* look() const { return look_.get(); }

  static void describe(ClassBuilder<FirstPersonController>& c);

 protected:
  void on_start() override;
  void on_disable() override;
  void on_physics_step() override;
  void on_frame() override;

 private:
  GameObject& camera_object();
  void call_look(const OperationInfo* op, const char* name);
  void probe_ground(Rigidbody& body);

  Ref<Component> look_;
  const OperationInfo* init_ = nullptr;
  const OperationInfo* look_rotation_ = nullptr;
  bool grounded_ = false;
  bool jump_ = false;       // a press of "Jump" waiting for the next physics step
  bool jump_held_ = false;  // "Jump" was held at the last frame
};

}  // namespace platform
