/*
 * Turns button operations into static calls: banner operations go to AdmobScript, the others to
 * the AddsCalling hooks. The banner calls work without a registered ad component, because they use
 * the ad service and the preference store directly.
 */
#include "ads/Adds.h"

#include "ads/AddsCalling.h"
#include "ads/AdmobScript.h"
#include "platform/services.h"

namespace game {

void Adds::on_start() {
  platform::keep_across_scenes(game_object());
  platform::device().set_sleep_timeout(platform::Device::never_sleep);
}

void Adds::BannerTopLeft() { AdmobScript::BannerTL(); }
void Adds::BannerTopRight() { AdmobScript::BannerTR(); }
void Adds::BannerTopCenter() { AdmobScript::BannerTC(); }
void Adds::BannerBottomLeft() { AdmobScript::BannerBL(); }
void Adds::BannerBottomRight() { AdmobScript::BannerBR(); }
void Adds::BannerBottomCenter() { AdmobScript::BannerBC(); }
void Adds::HideAdmobBannerAd() { AdmobScript::Hidee(); }
// From here down all four end in the same interstitial request, whatever the names say;
// AdmobReward plays no rewarded video.
void Adds::ShowAdmobInterstitialAd() { AddsCalling::Play(); }
void Adds::LogGoogleAnalytics() { AddsCalling::Level(); }
void Adds::ShowVortaAd() { AddsCalling::Levelfailed(); }
void Adds::AdmobReward() { AddsCalling::LevelCompleted(); }

}  // namespace game
