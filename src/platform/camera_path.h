#pragma once
// Camera path animator: flies a camera along points when switched on and
// fires call events as it passes given times on the path.

#include <vector>

#include "platform/component.h"
#include "platform/field_codec.h"
#include "platform/math.h"
#include "platform/scene_event.h"

namespace platform {

template <class T>
class ClassBuilder;

struct CameraPathEvent {
  float time = 0.0f;  // seconds from the start of the path
  SceneEvent call;
};

class CameraPathAnimator : public Component {
 public:
  Ref<GameObject> camera;    // the object moved along the path; none: this object
  std::vector<Vec3> points;  // world positions, in order
  Vec3 lookAt{0, 0, 0};      // the point the camera faces
  float duration = 5.0f;     // seconds from first to last point [Limit: > 0]
  std::vector<CameraPathEvent> events;

  /// Seconds since the path started.
  float elapsed() const { return elapsed_; }

  void on_enable() override;
  void on_frame() override;
  static void describe(ClassBuilder<CameraPathAnimator>& c);

 private:
  void place();
  float elapsed_ = 0.0f;
  bool fired_start_ = false;
};

/// An event is {"time": seconds, "call": [bindings]}.
template <>
struct FieldCodec<CameraPathEvent> {
  static const char* type_name() { return "camera path event"; }
  static void read(CameraPathEvent& v, const nlohmann::json& j, const FieldContext& ctx);
  static nlohmann::json write(const CameraPathEvent& v);
};

}  // namespace platform
