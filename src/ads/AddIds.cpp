/*
 * Defines the static strings of AddIds and fills them in one pass from the platform settings. The
 * first AdmobScript to be created calls load() right after registering itself; until then the
 * strings are empty.
 */
#include "ads/AddIds.h"

#include "platform/services.h"

namespace game {

std::string AddIds::AdmobBannerId;
std::string AddIds::AdmobInterstitialId;
std::string AddIds::ChartbostAppIdAndroid;
std::string AddIds::ChartboostAppIdIOS;
std::string AddIds::VortaAdId;
std::string AddIds::rewardBasedVideo;
std::string AddIds::ChartboostAppSignatureAndroid;
std::string AddIds::ChartboostAppSignatureIOS;

// Assigns all eight fields on each call, so loading again replaces the old values and never mixes
// two sets.
void AddIds::load() {
  const platform::Settings& s = platform::settings();
  AdmobBannerId = s.get("ads.admob.banner_id");
  AdmobInterstitialId = s.get("ads.admob.interstitial_id");
  ChartbostAppIdAndroid = s.get("ads.chartboost.android.app_id");
  ChartboostAppSignatureAndroid = s.get("ads.chartboost.android.app_signature");
  ChartboostAppIdIOS = s.get("ads.chartboost.ios.app_id");
  ChartboostAppSignatureIOS = s.get("ads.chartboost.ios.app_signature");
  VortaAdId = s.get("ads.vorta.game_id");
  rewardBasedVideo = s.get("ads.admob.rewarded_id");
}

}  // namespace game
