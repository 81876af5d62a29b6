/*
 * Routes four of the six hooks through one helper that looks up the registered ad component at
 * each call; the other two are empty.
 */
#include "ads/AddsCalling.h"

#include "ads/AdmobScript.h"

namespace game {

namespace {
void interstitial() {
  if (AdmobScript* ads = AdmobScript::instance.get()) ads->showInterstitial();
}
}  // namespace

void AddsCalling::Play() { interstitial(); }
void AddsCalling::Level() { interstitial(); }
void AddsCalling::Pause() {}
void AddsCalling::Levelfailed() { interstitial(); }
void AddsCalling::LevelCompleted() { interstitial(); }
void AddsCalling::RewardedVideo() {}

}  // namespace game
