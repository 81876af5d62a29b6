#pragma once
// A person's hands on the phone, at random but as a person plays: the left
// thumb holds the stick and lets it go, a right finger drags on the touch
// field to look about, another taps whatever button is shown (now and then a
// long press, or a press taken back by sliding off; now and then it lands on
// the stick or the touch field a thumb holds, or is followed at once by a
// second on the same spot: a double tap), and at times the hands rest.
// Rarely the app loses focus and every finger goes up at once. Everything goes through the pointer routing at screen
// positions of widgets found in the layout, as a client's touches do. The same seed and the same game give the same
// presses.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"

namespace platform {
class GameObject;
}
namespace runtime {
class World;
}

namespace app {

/// Numbers from a fixed algorithm (not the standard distributions, which
/// differ between standard libraries), so that a seed gives the same run anywhere.
class MonkeyDice {
 public:
  explicit MonkeyDice(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  /// In [0, 1).
  double unit();
  double between(double low, double high) { return low + (high - low) * unit(); }
  bool chance(double p) { return unit() < p; }
  /// In [0, n); 0 when n is 0.
  std::size_t below(std::size_t n);

 private:
  std::uint64_t state_;
};

/// What the hands did, counted.
struct HandsTally {
  std::uint64_t taps = 0;
  std::uint64_t taken_back = 0;  // presses slid off their button before the lift
  std::uint64_t stick_holds = 0;
  std::uint64_t drags = 0;
  std::uint64_t rests = 0;
  std::uint64_t double_taps = 0;    // a second tap a few frames after the first, on the same spot
  std::uint64_t stray = 0;          // taps that landed on the stick or the touch field
  std::uint64_t interruptions = 0;  // every finger lifted at once (a call came, the app lost focus)
};

class MonkeyHands {
 public:
  explicit MonkeyHands(std::uint64_t seed) : dice_(seed) {}

  /// Moves, puts down or lifts fingers before the world's next frame.
  void act(runtime::World& world);
  /// Lifts every finger (before the world goes away).
  void let_go(runtime::World& world);

  const HandsTally& tally() const { return tally_; }
  /// A hash of every press, move and lift, for telling two runs apart.
  std::uint64_t digest() const { return digest_; }
  MonkeyDice& dice() { return dice_; }

 private:
  enum class Gesture { none, stick, look, tap };
  struct Finger {
    int id = 0;
    Gesture gesture = Gesture::none;
    platform::Vec2 at{0, 0};
    platform::Vec2 aim{0, 0};  // the stick: where the thumb heads; the look: pixels a frame
    int frames_left = 0;
    bool slide_off = false;
    int again_in = 0;  // frames until a second tap lands where this one did; 0: none
  };
  struct Target {
    platform::Ref<platform::GameObject> widget;
    platform::Vec2 at{0, 0};
    platform::Vec2 min{0, 0}, max{0, 0};  // its rectangle
    float reach = 0;                      // a stick's radius in pixels
    Gesture gesture = Gesture::tap;
  };

  static bool off_the_edge(const Target& target, platform::Vec2 screen, platform::Vec2& point);
  void find_targets(runtime::World& world);
  void start(runtime::World& world, Finger& finger, Gesture gesture);
  void advance(runtime::World& world, Finger& finger);
  void lift(runtime::World& world, Finger& finger);
  void tap_again(runtime::World& world, Finger& finger);
  void record(char what, int id, platform::Vec2 at);

  MonkeyDice dice_;
  Finger fingers_[3] = {{0}, {1}, {2}};  // thumb, look finger, tapping finger
  std::vector<Target> targets_;
  int resting_frames_ = 0;
  HandsTally tally_;
  std::uint64_t digest_ = 0xcbf29ce484222325ull;
};

}  // namespace app
