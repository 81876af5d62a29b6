#pragma once
// The ad network identifiers of this build. They differ per build and per
// store, so they come from the deployment settings, never from the source.
// Nothing in the game reads them: the mediation service is configured on its
// own, and this record only keeps them at hand for inspection.

#include <string>

namespace game {

class AddIds {
 public:
  static std::string AdmobBannerId;
  static std::string AdmobInterstitialId;
  static std::string ChartbostAppIdAndroid;
  static std::string ChartboostAppIdIOS;
  static std::string VortaAdId;
  static std::string rewardBasedVideo;

  /// Fills the record from the settings; an absent setting leaves its field empty.
  static void load();

 private:
  // The app signatures are secrets: held, but never handed out, logged,
  // stored or registered.
  static std::string ChartboostAppSignatureAndroid;
  static std::string ChartboostAppSignatureIOS;
};

}  // namespace game
