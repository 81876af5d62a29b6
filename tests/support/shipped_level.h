#pragma once
// GamePlay opened from the shipped content folder at one level, with an
// in-memory preference store: the fixture of the tests that check what the
// real content does.
//
//   support::ShippedLevel l(3);
//   l.play();                       // the opening, then the handover
//   l.advance(2.0);
//   EXPECT_EQ(l.log_count("MissingReference"), 0u);

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_object.h"
#include "runtime/world.h"

namespace support {

class ShippedLevel {
 public:
  /// The level is stored as current and unlocked before the scene opens;
  /// `seed` seeds the world's random draws.
  explicit ShippedLevel(int level, std::uint64_t seed = 1);

  runtime::World& world() { return *world_; }
  /// Whether GamePlay opened (a refusal is already a test failure).
  bool opened() const { return opened_; }
  /// The object at `path`; throws std::runtime_error when there is none.
  platform::GameObject& object(std::string_view path) const;
  /// Runs the opening (the story first in level 0), closes the objectives
  /// panel the way a player does once its OK button is up, and lets the
  /// handover finish.
  void play();
  /// Steps frames until `seconds` of scaled time have passed since now.
  void advance(double seconds);

  /// How many log lines contain `text`.
  std::size_t log_count(std::string_view text) const;
  /// Log lines that show broken content: missing references, unknown
  /// operations or classes, ignored clicks, routines that did not start.
  std::vector<std::string> problems() const;

 private:
  std::unique_ptr<runtime::World> world_;
  bool opened_ = false;
};

/// The lines joined one per line, for readable failure messages.
std::string joined(const std::vector<std::string>& lines);

}  // namespace support
