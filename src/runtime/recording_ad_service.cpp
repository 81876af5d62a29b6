/*
 * Logs ad requests with the clock and scene of the moment, and holds rewarded-video callbacks
 * until a later update() delivers them.
 */
#include "runtime/recording_ad_service.h"

namespace runtime {

void RecordingAdService::record(std::string kind) {
  requests_.push_back(AdRequest{std::move(kind), clock_.time(), clock_.frame_count(), scenes_.current_scene()});
}

void RecordingAdService::show_banner(platform::BannerEdge edge, platform::BannerKind) {
  record(edge == platform::BannerEdge::top ? "banner-top" : "banner-bottom");
}

void RecordingAdService::show_rewarded_video(std::function<void(bool, const std::string&)> on_closed) {
  record("rewarded-video");
  pending_.push_back(
      Pending{clock_.frame_count() + static_cast<std::uint64_t>(rewarded_delay_frames_), std::move(on_closed)});
}

void RecordingAdService::update() {
  if (pending_.empty()) return;
  // Taken out of the member first, so a callback may request another video without disturbing this
  // loop.
  auto due = std::move(pending_);
  pending_.clear();
  for (auto& p : due) {
    // Strictly less: a request in frame 10 with delay 0 waits until frame 11. The result passed on
    // is the one set at delivery, not at the request.
    if (p.due_frame < clock_.frame_count()) {
      if (p.callback) p.callback(rewarded_completed_, rewarded_advertiser_);
    } else {
      pending_.push_back(std::move(p));
    }
  }
}

}  // namespace runtime
