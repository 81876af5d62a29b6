#include "ads/AdmobScript.h"

#include "ads/AddIds.h"
#include "platform/services.h"

namespace game {

platform::Ref<AdmobScript> AdmobScript::instance;

namespace {
constexpr const char* banner_shown_key = "PAK";
}

void AdmobScript::on_create() {
  // Every scene that carries the ad component brings a copy; only the first
  // one lives, so the service is initialised once and "PAK" reset once.
  if (instance) {
    platform::destroy_now(game_object());
    return;
  }
  platform::keep_across_scenes(game_object());
  instance = this;
  AddIds::load();
}

void AdmobScript::on_start() {
  platform::ads().initialise();
  // No banner survives a restart, whatever the store says.
  platform::preferences().set_int(banner_shown_key, 0);
}

void AdmobScript::showInterstitial() { platform::ads().show_interstitial(); }

void AdmobScript::request_plain_banner(platform::BannerEdge edge) {
  platform::ads().show_banner(edge, platform::BannerKind::plain);
}

void AdmobScript::place_banner(platform::BannerEdge edge) {
  if (platform::preferences().get_int(banner_shown_key) == 1) Hidee();
  request_plain_banner(edge);
  // Set even if the service fails to show it: "PAK" tracks our requests only.
  platform::preferences().set_int(banner_shown_key, 1);
}

void AdmobScript::BannerTL() { place_banner(platform::BannerEdge::top); }
void AdmobScript::BannerTR() { place_banner(platform::BannerEdge::top); }
void AdmobScript::BannerTC() { place_banner(platform::BannerEdge::top); }
void AdmobScript::BannerBL() { place_banner(platform::BannerEdge::bottom); }
void AdmobScript::BannerBR() { place_banner(platform::BannerEdge::bottom); }
void AdmobScript::BannerBC() { place_banner(platform::BannerEdge::bottom); }

void AdmobScript::InitBannerTopLeft() { request_plain_banner(platform::BannerEdge::top); }
void AdmobScript::InitBannerTopRight() { request_plain_banner(platform::BannerEdge::top); }
void AdmobScript::InitBannerTopCenter() { request_plain_banner(platform::BannerEdge::top); }
void AdmobScript::InitBannerBottomLeft() { request_plain_banner(platform::BannerEdge::bottom); }
void AdmobScript::InitBannerBottomRight() { request_plain_banner(platform::BannerEdge::bottom); }
void AdmobScript::InitBannerBottomCenter() { request_plain_banner(platform::BannerEdge::bottom); }

void AdmobScript::Hidee() {
  if (platform::preferences().get_int(banner_shown_key) != 1) return;
  platform::ads().hide_banner();
  platform::preferences().set_int(banner_shown_key, 0);
}

void AdmobScript::ShowRewardBasedVideo() {
  if (!platform::ads().is_rewarded_video_available()) return;
  // The service may call back long after this call; a component destroyed by
  // then (only at the end of the run) gets no call.
  platform::Ref<AdmobScript> self(this);
  platform::ads().show_rewarded_video([self](bool completed, const std::string& advertiser) {
    if (AdmobScript* script = self.get()) script->CompleteMethod(completed, advertiser);
  });
}

void AdmobScript::CompleteMethod(bool completed, const std::string& advertiser) {
  platform::log("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
}

}  // namespace game
