#pragma once
// The record of the running level and the operations that set it up, end it
// and leave it. One per load of the in-level scene; every other in-level
// component reaches the level through `instance`. Its body is split by
// concern into the GameManager_*.cpp files beside this one.

#include <string>
#include <string_view>
#include <vector>

#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/registry.h"
#include "platform/widgets.h"

namespace game {

class keys;
class Door;
class Props;
class Look_At_Target;
class soryTeller;

class GameManager : public platform::Component {
 public:
  static platform::Ref<GameManager> instance;  // the live manager, set at creation

  platform::Ref<platform::GameObject> Levels;   // child i: the content of level i
  int count = 0;                                // inert
  int maxCount = 0;                             // inert
  platform::Ref<platform::GameObject> player;   // the first-person player, off until the handover
  platform::Ref<platform::GameObject> butcher;  // the enemy, off until the handover
  platform::Ref<platform::GameObject> mainCamera;
  platform::Ref<platform::GameObject> wave;              // inert
  platform::Ref<platform::GameObject> cameraPath;        // inert (not CameraPath)
  platform::Ref<platform::GameObject> UIManag;           // inert
  platform::Ref<platform::GameObject> population;        // inert
  platform::Ref<platform::GameObject> playerspawnpoint;  // child i: the player's start in level i
  platform::Ref<platform::GameObject> pauseBtn;          // inert (the HUD's is UIManager::pauseBtn)
  platform::Ref<platform::GameObject> playerRagdoll;
  platform::Ref<platform::GameObject> dummyplayer;               // inert
  platform::Ref<platform::GameObject> playerSpawnPoints;         // inert
  platform::Ref<platform::GameObject> AICompanion;               // inert
  platform::Ref<platform::GameObject> pickPosition;              // transform of the key last picked up
  platform::Ref<keys> Currentkey;                                // key under the gaze or carried
  platform::Ref<Door> Currentdoor;                               // door under the gaze
  std::vector<platform::Ref<platform::GameObject>> HandObjects;  // entry i: shown in the hands in level i
  platform::Ref<platform::GameObject> HandKey;                   // HandObjects[level], chosen at start
  platform::Ref<Look_At_Target> setTarget;                       // the guide arrow's pointing component
  bool ObjectivesLoaded = false;                                 // the opening has been started
  platform::Ref<platform::GameObject> megahurdles;               // inert
  platform::Ref<soryTeller> story;                               // the story slides of level 0
  int currentLevel = 0;                                          // "CurrentLevel" as read at start
  platform::Ref<platform::GameObject> jailDOOR;
  std::vector<platform::Ref<platform::GameObject>> AICompanionSpawnPoints;  // inert
  platform::Ref<platform::GameObject> arrow;                                // the visible guide arrow
  platform::Ref<platform::Camera> deadCamera;                               // the death camera (carries cameraMove)
  std::vector<platform::AudioClip> horrorsounds;                            // ambient scares; entries 1..5 are played
  platform::Ref<platform::AudioSource> horrorSoundsPlay;
  bool hasHeld = false;                               // inert
  bool enemyDie = false;                              // the enemy has been defeated
  platform::Ref<platform::GameObject> mytimer;        // the level timer
  platform::Ref<platform::GameObject> head;           // where projectiles fly
  int collisionCount = 0;                             // projectile hits taken
  platform::Ref<platform::GameObject> kitchenProps;   // inert
  platform::Ref<platform::GameObject> pointParticle;  // inert
  platform::Ref<Props> CurrentProp;                   // prop under the gaze or carried
  int propCount = 0;                                  // props dropped into the bin
  int maxPropsCount = 7;                              // props that complete the prop level
  platform::Ref<platform::Animator> buttonsAnimator;  // the context-button bar
  platform::Ref<platform::GameObject> CameraPath;     // child i: the opening camera path of level i
  int enemyCount = 0;                                 // dolls defeated; index of the current doll
  int maxEnemyCount = 5;                              // dolls to defeat
  platform::Ref<platform::GameObject> AIDolls;
  platform::Ref<platform::GameObject> mysteryBox;  // the treasure box
  platform::Ref<platform::Animator> hammer;        // HandObjects[9]'s animator, taken at start
  platform::Ref<platform::GameObject> hideParticles;
  platform::Ref<platform::GameObject> loading;       // the loading panel of in-level scene changes
  platform::Ref<platform::Text> infoText;            // the information line
  std::vector<platform::Ref<platform::Image>> bulb;  // the two bulb images
  std::vector<std::string> sentence;                 // information line per level
  platform::Ref<platform::Animator> anim;            // the enemy's (or current doll's) animator
  bool pickObject = false;                           // a prop is carried
  platform::Ref<platform::GameObject> environment;   // switched on at creation

  // Carrying and opening: state kept beyond the record above so that what the
  // gaze passes over cannot take the carried key or the treasure box away.
  platform::Ref<keys> carriedKey;  // the pick-up in the hands since its pick; none once thrown back
  bool openTreasureBox = false;    // the open button in view was raised by the treasure box
  bool boxOpening = false;         // the treasure box has started opening (it opens once)

  // Setup: the stored level, its opening, the ambient scares and the
  // information line (GameManager_setup.cpp).
  void on_create() override;
  void on_start() override;

  /// Plays one ambient scare clip, drawn from entries 1 to 5.
  void soundsPlay();
  void startGameTime();

  /// Starts typing `InfoSentence` into `infoText` and returns at once. Starts
  /// are not exclusive: each call types alongside any typing still running.
  void loadInformation(const std::string& InfoSentence);
  /// The typing routine for one information line, not yet started (it holds
  /// its own copy of the line).
  platform::Routine loadLetter(std::string_view sentence);

  // Outcomes, pause and leaving the level (GameManager_outcomes.cpp).
  void gameWinPanel();
  void gameWin();
  void gameLose();
  void pauseGame();
  void resumeGame();
  /// Stores the next level and loads it a second later; ignored while that load is pending.
  void nextLevel();
  void MainMenu();
  /// Skips the rest of the opening: while the objectives panel is up and not
  /// yet closed, stops this manager's routines, closes the panel and hands over
  /// to play as its OK button does. Outside the opening it does nothing.
  void skip();
  void doubleCash();

  // Carrying, throwing and opening: the context buttons (GameManager_carrying.cpp).
  void PickObject();
  void throwPickUps();
  void openDoor();

  // Spray and hammer (the spray and attack buttons' press and release) and the
  // defeat of the enemy and the dolls (GameManager_defeat.cpp).
  void throwSpray();
  void stopSpray();
  void attack();
  void stopAttack();
  /// A particle of the spray hit `other`.
  void EnemyDie(platform::GameObject* other);
  /// The hit handling both spray paths share. `anim` is the owner's animator
  /// field (replaced by the doll's at a doll hit); `dollLevels` the two levels
  /// in which that path hits dolls. The hide and win routines run here, on the
  /// manager, whichever path made the hit.
  void defeat_hit(platform::GameObject& hit, platform::Ref<platform::Animator>& anim, const int (&dollLevels)[2]);

  static void describe(platform::ClassBuilder<GameManager>& c);

 private:
  // Each concern registers its own operations, beside their bodies.
  static void describe_setup(platform::ClassBuilder<GameManager>& c);
  static void describe_outcomes(platform::ClassBuilder<GameManager>& c);
  static void describe_carrying(platform::ClassBuilder<GameManager>& c);
  static void describe_defeat(platform::ClassBuilder<GameManager>& c);

  // Setup (GameManager_setup.cpp).
  platform::Routine startScene();
  platform::Routine wait();

  // Outcomes (GameManager_outcomes.cpp).
  platform::Routine levelCompleted();
  platform::Routine gameover();
  platform::Routine loadScene(std::string scene);
  platform::RoutineHandle nextLevelLoad_;  // the load nextLevel started; finished while none is pending

  // Carrying (GameManager_carrying.cpp).
  platform::Routine OpenBox();
  bool sprayHiddenByThrow_ = false;  // the throw took the spray button away with the can
  bool handShownByPick_ = false;     // the last pick switched HandKey on (it was off before)

  // Defeat and dolls (GameManager_defeat.cpp).
  platform::Routine hideDoll(platform::Ref<platform::Animator> dying);
  platform::Routine enemyDeath();
  bool dollHidePending_ = false;  // a doll's hide routine is under way (a doll hit meanwhile is not taken)
};

}  // namespace game
