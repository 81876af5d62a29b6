#pragma once
// Loading scenes by name.

#include <memory>
#include <string>
#include <string_view>

namespace platform {

/// A background scene load. Progress rises from 0 toward 0.9 over some
/// frames; then the scene is activated, done() turns true and the new scene
/// replaces the old one in the frame after.
class BackgroundLoad {
 public:
  virtual ~BackgroundLoad() = default;
  virtual float progress() const = 0;
  virtual bool done() const = 0;
  /// True when the scene could not be loaded (the reason is in the log) or a
  /// later request replaced this one; done() is then true as well.
  virtual bool failed() const = 0;
};

/// The last request wins: a load or background load replaces every earlier
/// request that has not replaced the scene yet; a background load replaced so
/// reports done() and failed(). A refused request replaces nothing.
class SceneManager {
 public:
  virtual ~SceneManager() = default;
  /// Replaces the current scene at the start of the next frame; the code after
  /// the request still runs to its end in this frame.
  virtual void load(std::string_view scene_name) = 0;
  virtual std::shared_ptr<BackgroundLoad> load_in_background(std::string_view scene_name) = 0;
  virtual const std::string& current_scene() const = 0;
};

}  // namespace platform
