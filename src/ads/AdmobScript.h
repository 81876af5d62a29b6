#pragma once
// The single ad component: survives scene changes, initialises the mediation
// service once, and owns every ad request of the game (interstitials for the
// hooks, banners and the rewarded video for buttons).
//
// "PAK" in the preference store is this component's belief that a banner it
// asked for is on screen; the service itself is never asked.

#include <string>

#include "platform/ad_service.h"
#include "platform/registry.h"

namespace game {

class AdmobScript : public platform::Component {
 public:
  static platform::Ref<AdmobScript> instance;  // the registered ad component

  void on_create() override;
  void on_start() override;

  void showInterstitial();

  // Banner placement: hides a banner of ours first, then asks for a plain one
  // at the edge. The service knows only two edges, so left, right and centre
  // of one edge are the same request.
  static void BannerTL();
  static void BannerTR();
  static void BannerTC();
  static void BannerBL();
  static void BannerBR();
  static void BannerBC();

  // A bare banner request: neither hides first nor touches "PAK".
  static void InitBannerTopLeft();
  static void InitBannerTopRight();
  static void InitBannerTopCenter();
  static void InitBannerBottomLeft();
  static void InitBannerBottomRight();
  static void InitBannerBottomCenter();

  /// Hides the banner only when one of ours is believed to be up.
  static void Hidee();

  void ShowRewardBasedVideo();
  /// The rewarded video's completion: a log line, no reward.
  void CompleteMethod(bool completed, const std::string& advertiser);

  static void describe(platform::ClassBuilder<AdmobScript>& c) {
    c.summary("The single ad component: starts the mediation service once and makes every ad request");
    c.static_field("instance", &AdmobScript::instance)
        .operation("showInterstitial", &AdmobScript::showInterstitial)
        .operation("BannerTL", &AdmobScript::BannerTL)
        .operation("BannerTR", &AdmobScript::BannerTR)
        .operation("BannerTC", &AdmobScript::BannerTC)
        .operation("BannerBL", &AdmobScript::BannerBL)
        .operation("BannerBR", &AdmobScript::BannerBR)
        .operation("BannerBC", &AdmobScript::BannerBC)
        .operation("InitBannerTopLeft", &AdmobScript::InitBannerTopLeft)
        .operation("InitBannerTopRight", &AdmobScript::InitBannerTopRight)
        .operation("InitBannerTopCenter", &AdmobScript::InitBannerTopCenter)
        .operation("InitBannerBottomLeft", &AdmobScript::InitBannerBottomLeft)
        .operation("InitBannerBottomRight", &AdmobScript::InitBannerBottomRight)
        .operation("InitBannerBottomCenter", &AdmobScript::InitBannerBottomCenter)
        .operation("Hidee", &AdmobScript::Hidee)
        .operation("ShowRewardBasedVideo", &AdmobScript::ShowRewardBasedVideo);
  }

 private:
  static void request_plain_banner(platform::BannerEdge edge);
  static void place_banner(platform::BannerEdge edge);
};

}  // namespace game
