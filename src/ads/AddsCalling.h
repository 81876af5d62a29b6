#pragma once
// The ad hooks of the game flow. Each is called as its caller's last step and
// either asks the registered ad component for an interstitial or does nothing;
// without a registered ad component every hook does nothing.

namespace game {

class AddsCalling {
 public:
  static void Play();            // main menu play
  static void Level();           // only from Adds::LogGoogleAnalytics
  static void Pause();           // no ad over the pause panel
  static void Levelfailed();     // after the game-over panel
  static void LevelCompleted();  // one frame after the win panel
  static void RewardedVideo();   // skipping a level shows no ad
};

}  // namespace game
