/*
 * Moves an object along a list of points while turning it to face a fixed point, and invokes timed
 * events on the way. Enabling rewinds the clock and places the object at once; each frame then
 * advances the clock, fires the events just passed and places the object again. The codec at the
 * end reads and writes one event as JSON.
 */
#include "platform/camera_path.h"

#include <algorithm>

#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

void CameraPathAnimator::on_enable() {
  elapsed_ = 0.0f;
  fired_start_ = false;
  place();
}

void CameraPathAnimator::on_frame() {
  // The window (before, elapsed_] excludes its start and includes its end, so an event on a frame
  // boundary fires once, not twice.
  const float before = elapsed_;
  elapsed_ += clock().delta_time();
  for (const auto& e : events) {
    // An event at time 0 fires on the first frame; later ones as the path passes them.
    const bool due = (e.time <= 0.0f && !fired_start_) || (e.time > before && e.time <= elapsed_);
    if (due) e.call.invoke();
  }
  fired_start_ = true;
  place();
}

void CameraPathAnimator::place() {
  if (points.empty()) return;
  GameObject& moved = camera ? *camera : game_object();
  const float t = duration > 0 ? std::clamp(elapsed_ / duration, 0.0f, 1.0f) : 1.0f;
  // Each segment takes equal time, whatever its length. With 3 points and t = 0.75, along is 1.5:
  // halfway from points[1] to points[2]. At t = 1 the index is the last point, and the clamps
  // below keep index + 1 inside the list.
  const float along = t * static_cast<float>(points.size() - 1);
  const auto index = static_cast<std::size_t>(along);
  const Vec3 from = points[std::min(index, points.size() - 1)];
  const Vec3 to = points[std::min(index + 1, points.size() - 1)];
  const Vec3 position = from + (to - from) * (along - static_cast<float>(index));
  moved.transform().set_position(position);
  moved.transform().look_at(lookAt);
}

void CameraPathAnimator::describe(ClassBuilder<CameraPathAnimator>& c) {
  c.summary("A camera fly-through along points, with call events at given times");
  c.field("camera", &CameraPathAnimator::camera)
      .field("points", &CameraPathAnimator::points)
      .field("lookAt", &CameraPathAnimator::lookAt)
      .field("duration", &CameraPathAnimator::duration)
      .field("events", &CameraPathAnimator::events);
}

void FieldCodec<CameraPathEvent>::read(CameraPathEvent& v, const nlohmann::json& j, const FieldContext& ctx) {
  if (!j.is_object()) throw FieldError("", "expected {\"time\", \"call\"}, found " + json_found(j));
  for (const auto& [key, value] : j.items()) {
    if (key != "time" && key != "call") throw FieldError("/" + key, "unknown camera path event key '" + key + "'");
  }
  if (!j.contains("time") || !j["time"].is_number()) throw FieldError("/time", "an event needs a time in seconds");
  try {
    v.time = read_float(j["time"]);
  } catch (const FieldError& e) {
    throw FieldError("/time", e.what());
  }
  try {
    FieldCodec<SceneEvent>::read(v.call, j.value("call", nlohmann::json::array()), ctx);
  } catch (const FieldError& e) {
    // Prefixes the nested pointer, so the error names its place within the whole event.
    throw FieldError("/call" + e.pointer, e.what());
  }
}

nlohmann::json FieldCodec<CameraPathEvent>::write(const CameraPathEvent& v) {
  return {{"time", v.time}, {"call", FieldCodec<SceneEvent>::write(v.call)}};
}

}  // namespace platform
