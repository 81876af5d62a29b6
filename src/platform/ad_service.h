#pragma once
// The advertisement mediation service.

#include <functional>
#include <string>

namespace platform {

enum class BannerEdge { top, bottom };
/// Only the plain banner kind is used; smart and adaptive kinds exist in
/// mediation services but the game never asks for them.
enum class BannerKind { plain };

class AdService {
 public:
  virtual ~AdService() = default;
  virtual void initialise() = 0;
  virtual void show_interstitial() = 0;
  virtual void show_banner(BannerEdge edge, BannerKind kind) = 0;
  virtual void hide_banner() = 0;
  virtual bool is_rewarded_video_available() const = 0;
  /// Shows the video; `on_closed(completed, advertiser)` is called once it is closed.
  virtual void show_rewarded_video(std::function<void(bool completed, const std::string& advertiser)> on_closed) = 0;
};

}  // namespace platform
