#pragma once
// The headless ad mediation service: records every request with the scaled
// time and the scene, so that scenarios and the tour can show them. Whether a
// rewarded video is available, and after how many frames its completion
// callback arrives, are settable.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ad_service.h"
#include "platform/scene_manager.h"
#include "platform/services.h"

namespace runtime {

struct AdRequest {
  std::string kind;   // "initialise", "interstitial", "banner-top", "banner-bottom", "hide-banner", "rewarded-video"
  double time = 0.0;  // scaled seconds
  std::uint64_t frame = 0;
  std::string scene;
};

class RecordingAdService final : public platform::AdService {
 public:
  RecordingAdService(const platform::Clock& clock, const platform::SceneManager& scenes)
      : clock_(clock), scenes_(scenes) {}

  void initialise() override { record("initialise"); }
  void show_interstitial() override { record("interstitial"); }
  void show_banner(platform::BannerEdge edge, platform::BannerKind kind) override;
  void hide_banner() override { record("hide-banner"); }
  bool is_rewarded_video_available() const override { return rewarded_available_; }
  void show_rewarded_video(std::function<void(bool, const std::string&)> on_closed) override;

  /// Delivers due rewarded-video callbacks; the engine calls it once a frame.
  void update();

  void set_rewarded_available(bool available) { rewarded_available_ = available; }
  /// The callback arrives this many frames after the show request (0: in the next update).
  void set_rewarded_delay_frames(int frames) { rewarded_delay_frames_ = frames; }
  void set_rewarded_result(bool completed, std::string advertiser) {
    rewarded_completed_ = completed;
    rewarded_advertiser_ = std::move(advertiser);
  }
  const std::vector<AdRequest>& requests() const { return requests_; }

 private:
  void record(std::string kind);
  struct Pending {
    std::uint64_t due_frame;
    std::function<void(bool, const std::string&)> callback;
  };
  const platform::Clock& clock_;
  const platform::SceneManager& scenes_;
  std::vector<AdRequest> requests_;
  std::vector<Pending> pending_;
  bool rewarded_available_ = true;
  int rewarded_delay_frames_ = 0;
  bool rewarded_completed_ = true;
  std::string rewarded_advertiser_ = "HeadlessAds";
};

}  // namespace runtime
