#pragma once
// Ad operations for buttons: each forwards to a banner operation of
// AdmobScript or to an ad hook. Also keeps the screen awake for the run.
//
// No duplicate check: every load of a scene that carries it keeps one more
// copy alive; the copies hold no state, so that costs nothing but memory.

#include "platform/registry.h"

namespace game {

class Adds : public platform::Component {
 public:
  void on_start() override;

  void BannerTopLeft();
  void BannerTopRight();
  void BannerTopCenter();
  void BannerBottomLeft();
  void BannerBottomRight();
  void BannerBottomCenter();
  void HideAdmobBannerAd();
  void ShowAdmobInterstitialAd();
  void LogGoogleAnalytics();
  void ShowVortaAd();
  void AdmobReward();
  /// Kept for the buttons bound to it; this build has no Chartboost request.
  void ShowChartboost() {}

  static void describe(platform::ClassBuilder<Adds>& c) {
    c.summary("Ad operations for buttons (banners, ad hooks); keeps the screen awake");
    c.operation("BannerTopLeft", &Adds::BannerTopLeft)
        .operation("BannerTopRight", &Adds::BannerTopRight)
        .operation("BannerTopCenter", &Adds::BannerTopCenter)
        .operation("BannerBottomLeft", &Adds::BannerBottomLeft)
        .operation("BannerBottomRight", &Adds::BannerBottomRight)
        .operation("BannerBottomCenter", &Adds::BannerBottomCenter)
        .operation("HideAdmobBannerAd", &Adds::HideAdmobBannerAd)
        .operation("ShowAdmobInterstitialAd", &Adds::ShowAdmobInterstitialAd)
        .operation("LogGoogleAnalytics", &Adds::LogGoogleAnalytics)
        .operation("ShowVortaAd", &Adds::ShowVortaAd)
        .operation("AdmobReward", &Adds::AdmobReward)
        .operation("ShowChartboost", &Adds::ShowChartboost);
  }
};

}  // namespace game
