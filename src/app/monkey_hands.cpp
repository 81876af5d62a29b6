/*
 * Turns a seeded stream of random numbers into presses, moves and lifts on a world's pointers.
 * Each call of act first carries on the fingers that are down or waiting for a second tap, then
 * may lift them all at once, rest, or let idle fingers begin a gesture on a widget looked up at
 * that moment. Everything is drawn from dice_, which the caller can share, so one draw added,
 * dropped or moved changes the rest of the run for a given seed. let_go has to be called before a
 * world is destroyed, since the fingers' state lives on here.
 */
#include "app/monkey_hands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/game_object.h"
#include "platform/input_widgets.h"
#include "platform/rect_transform.h"
#include "player/FixedTouchField.h"
#include "runtime/world.h"

namespace app {

using platform::Vec2;

namespace {

// Rates per second of game time, of a finger that is free starting its gesture.
constexpr double kStickRate = 1.2;
constexpr double kLookRate = 1.6;
constexpr double kTapRate = 0.9;
constexpr double kRestRate = 0.12;
constexpr double kInterruptRate = 0.03;
constexpr double kStrayTap = 0.1;     // of taps, those that may land on any widget
constexpr double kDoubleTap = 0.12;   // of taps, those followed by a second on the same spot
constexpr float kThumbSpeed = 60.0f;  // pixels a frame the thumb slides toward where it heads
constexpr int kTriesPerWidget = 4;    // points tried on a widget that something may cover in part

// Rounds to the nearest frame and gives at least one: 0.3 s at 0.02 s a frame is 15, at 0.25 s it
// is 1. The count is not worked out again if the frame time changes later.
int frames_for(double seconds, double frame_time) {
  return std::max(1, static_cast<int>(std::lround(seconds / frame_time)));
}

}  // namespace

// A point beside the target's rectangle but still on the screen, where a
// finger slides to take its press back; false when the widget fills the screen.
bool MonkeyHands::off_the_edge(const Target& target, Vec2 screen, Vec2& point) {
  // Tries the sides in the order larger x, smaller x, larger y, smaller y. On a screen 1280 wide,
  // a right edge at 1200 gives x = 1208; one at 1275 would give 1283, so the left side is tried.
  constexpr float kBeyond = 8.0f;
  if (target.max.x + kBeyond < screen.x) {
    point = {target.max.x + kBeyond, target.at.y};
  } else if (target.min.x - kBeyond >= 0) {
    point = {target.min.x - kBeyond, target.at.y};
  } else if (target.max.y + kBeyond < screen.y) {
    point = {target.at.x, target.max.y + kBeyond};
  } else if (target.min.y - kBeyond >= 0) {
    point = {target.at.x, target.min.y - kBeyond};
  } else {
    return false;
  }
  return true;
}

// splitmix64: small, and the same everywhere.
std::uint64_t MonkeyDice::next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53: chance(1) always holds
// and chance(0) never does.
double MonkeyDice::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

std::size_t MonkeyDice::below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

void MonkeyHands::record(char what, int id, Vec2 at) {
  const auto mix = [this](std::uint64_t v) {
    digest_ ^= v;
    digest_ *= 0x100000001b3ull;
  };
  mix(static_cast<unsigned char>(what));
  mix(static_cast<std::uint64_t>(id));
  mix(static_cast<std::uint64_t>(std::llround(at.x * 16.0f)));
  mix(static_cast<std::uint64_t>(std::llround(at.y * 16.0f)));
}

// The widgets shown now that a finger can reach: each at a point of its
// rectangle where the routing finds it on top.
void MonkeyHands::find_targets(runtime::World& world) {
  targets_.clear();
  runtime::PointerRouter& pointers = world.pointers();
  const Vec2 screen = pointers.screen_size();
  world.for_each_object([&](platform::GameObject& o) {
    if (o.get_component<platform::RectTransform>() == nullptr || !o.active_in_hierarchy()) return;
    const auto rect = platform::screen_rect(o, screen);
    if (!rect || rect->size().x <= 0 || rect->size().y <= 0) return;
    // The centre costs no draw; the other tries take two each, so what covers a widget also shifts
    // the random numbers that follow.
    for (int attempt = 0; attempt < kTriesPerWidget; ++attempt) {
      const Vec2 at = attempt == 0 ? rect->center()
                                   : rect->min + rect->size() * Vec2(static_cast<float>(dice_.unit()),
                                                                     static_cast<float>(dice_.unit()));
      if (pointers.widget_at(at) != &o) continue;
      Target target{&o, at, rect->min, rect->max};
      if (const auto* stick = o.get_component<platform::OnScreenStick>()) {
        target.gesture = Gesture::stick;
        target.reach = stick->radius;
      } else if (o.get_component<game::FixedTouchField>() != nullptr) {
        target.gesture = Gesture::look;
      }
      targets_.push_back(target);
      return;
    }
  });
}

void MonkeyHands::start(runtime::World& world, Finger& finger, Gesture gesture) {
  find_targets(world);
  const bool stray = gesture == Gesture::tap && dice_.chance(kStrayTap);
  std::vector<const Target*> choice;
  for (const Target& t : targets_) {
    if (t.gesture == gesture || stray) choice.push_back(&t);
  }
  if (choice.empty()) return;
  const Target& target = *choice[dice_.below(choice.size())];
  const double frame = world.frame_time();
  finger.gesture = gesture;
  finger.at = target.at;
  finger.slide_off = false;
  // Drops a second tap still waiting from this finger's last lift.
  finger.again_in = 0;
  const double angle = dice_.between(0, 2 * std::numbers::pi);
  const Vec2 direction{static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
  switch (gesture) {
    case Gesture::stick:
      // With a radius of 100 the thumb heads 30 to 160 pixels out, so it can go past the stick's
      // edge.
      finger.aim = target.at + direction * target.reach * static_cast<float>(dice_.between(0.3, 1.6));
      finger.frames_left = frames_for(dice_.between(0.3, 5.0), frame);
      ++tally_.stick_holds;
      break;
    case Gesture::look:
      finger.aim = direction * static_cast<float>(dice_.between(1.0, 40.0));
      finger.frames_left = frames_for(dice_.between(0.2, 2.5), frame);
      ++tally_.drags;
      break;
    default:
      finger.frames_left =
          dice_.chance(0.85) ? 1 + static_cast<int>(dice_.below(6)) : frames_for(dice_.between(0.4, 1.5), frame);
      finger.slide_off = dice_.chance(0.08) && off_the_edge(target, world.pointers().screen_size(), finger.aim);
      if (target.gesture != Gesture::tap) {
        ++tally_.stray;
      } else {
        ++(finger.slide_off ? tally_.taken_back : tally_.taps);
      }
      break;
  }
  world.pointers().down(finger.id, finger.at);
  record('d', finger.id, finger.at);
}

void MonkeyHands::advance(runtime::World& world, Finger& finger) {
  const Vec2 screen = world.pointers().screen_size();
  switch (finger.gesture) {
    case Gesture::stick: {
      if (dice_.chance(0.02)) {
        const double angle = dice_.between(0, 2 * std::numbers::pi);
        finger.aim = finger.at + Vec2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))) *
                                     static_cast<float>(dice_.between(20.0, 150.0));
      }
      const Vec2 way = finger.aim - finger.at;
      const float length = std::hypot(way.x, way.y);
      // A way of 150 pixels takes three frames: 60, 60, then the 30 left. Taking a short way whole
      // also avoids dividing by a zero length.
      finger.at += length <= kThumbSpeed ? way : way * (kThumbSpeed / length);
      break;
    }
    case Gesture::look:
      finger.at +=
          finger.aim + Vec2(static_cast<float>(dice_.between(-3, 3)), static_cast<float>(dice_.between(-3, 3)));
      break;
    default:
      // The slide happens in the last frame, so the router gets the move off the widget just
      // before the lift.
      if (finger.slide_off && finger.frames_left == 1) finger.at = finger.aim;
      break;
  }
  // A finger stays on the glass.
  finger.at = {std::clamp(finger.at.x, 0.0f, screen.x - 1), std::clamp(finger.at.y, 0.0f, screen.y - 1)};
  world.pointers().move(finger.id, finger.at);
  // act advances fingers before it starts new ones, so even a press of one frame lasts through a
  // world step before its lift.
  if (--finger.frames_left <= 0) lift(world, finger);
}

void MonkeyHands::lift(runtime::World& world, Finger& finger) {
  world.pointers().up(finger.id, finger.at);
  record('u', finger.id, finger.at);
  // again_in is -1 when this lift ends a second tap, which keeps a double tap from growing into a
  // triple; the next line resets it to 0.
  const bool again =
      finger.gesture == Gesture::tap && finger.again_in == 0 && !finger.slide_off && dice_.chance(kDoubleTap);
  finger.again_in = again ? 2 + static_cast<int>(dice_.below(5)) : 0;
  finger.gesture = Gesture::none;
}

// The second tap of a double tap: where the first was, whatever lies there now.
void MonkeyHands::tap_again(runtime::World& world, Finger& finger) {
  // Set to 2, this presses on the second act after the lift.
  if (--finger.again_in > 0) return;
  finger.again_in = -1;  // this press is the second: it is not doubled again
  finger.gesture = Gesture::tap;
  finger.frames_left = 1 + static_cast<int>(dice_.below(3));
  world.pointers().down(finger.id, finger.at);
  record('d', finger.id, finger.at);
  ++tally_.double_taps;
}

void MonkeyHands::act(runtime::World& world) {
  const double frame = world.frame_time();
  for (Finger& finger : fingers_) {
    if (finger.gesture != Gesture::none) {
      advance(world, finger);
    } else if (finger.again_in > 0) {
      tap_again(world, finger);
    }
  }
  if (dice_.chance(kInterruptRate * frame)) {
    // The fingers' state is cleared below without calling lift, which would send an up for each
    // finger as well and could book another tap.
    world.pointers().release_all();
    record('x', 0, {0, 0});
    for (Finger& finger : fingers_) {
      finger.gesture = Gesture::none;
      finger.again_in = 0;
    }
    ++tally_.interruptions;
    return;
  }
  if (resting_frames_ > 0) {
    --resting_frames_;
    return;
  }
  if (dice_.chance(kRestRate * frame)) {
    resting_frames_ = frames_for(dice_.between(0.5, 4.0), frame);
    ++tally_.rests;
    return;
  }
  constexpr Gesture gestures[] = {Gesture::stick, Gesture::look, Gesture::tap};
  constexpr double rates[] = {kStickRate, kLookRate, kTapRate};
  // Finger, gesture and rate share the index i. A rate times the frame time is the chance per
  // frame: 1.2 at 0.02 s gives 0.024, about one start in 42 frames of waiting.
  for (std::size_t i = 0; i < 3; ++i) {
    if (fingers_[i].gesture == Gesture::none && dice_.chance(rates[i] * frame)) start(world, fingers_[i], gestures[i]);
  }
}

void MonkeyHands::let_go(runtime::World& world) {
  for (Finger& finger : fingers_) {
    if (finger.gesture != Gesture::none) lift(world, finger);
    // Comes after lift, which may have booked a second tap that would land in the next world.
    finger.again_in = 0;
  }
  resting_frames_ = 0;
}

}  // namespace app
