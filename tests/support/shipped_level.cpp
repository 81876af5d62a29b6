/*
 * Opens the GamePlay scene in a world of its own and drives it frame by frame, with queued clicks
 * standing in for the player. play() gets past the opening, advance() lets scaled time pass, and
 * log_count() and problems() search what the same world has logged so far.
 */
#include "support/shipped_level.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/game_components.h"
#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "guidance/soryTeller.h"
#include "platform/widgets.h"
#include "support/world_fixture.h"

namespace support {

ShippedLevel::ShippedLevel(int level, std::uint64_t seed) {
  app::register_all_components();
  runtime::WorldConfig config;
  config.content_dir = HAUNTED_CONTENT_DIR;
  config.seed = seed;
  world_ = std::make_unique<runtime::World>(std::move(config));
  world_->preferences().set_int("CurrentLevel", level);
  world_->preferences().set_int("UnlockedLevel", level);
  opened_ = world_->open_scene("GamePlay");
  EXPECT_TRUE(opened_) << "GamePlay refused";
}

platform::GameObject& ShippedLevel::object(std::string_view path) const {
  platform::GameObject* o = world_->find(path);
  if (o == nullptr) throw std::runtime_error("no object at '" + std::string(path) + "'");
  return *o;
}

void ShippedLevel::play() {
  world_->step_frames(2);
  // Only level 0 has the story in front, and its Continue click must be handled before the OK
  // button is awaited.
  if (world_->preferences().get_int("CurrentLevel") == 0) {
    world_->queue_click(*game::GameManager::instance->story->Continue);
    world_->step();
  }
  // The OK button comes up with the opening's objective lines, within its fly-through.
  platform::GameObject& ok = *game::UIManager::instance->ok;
  // Stops at the first frame that shows the button; the limit of 1000 frames turns an opening that
  // never gets there into a failure instead of an endless loop.
  for (int frame = 0; frame < 1000 && !ok.active_in_hierarchy(); ++frame) world_->step();
  EXPECT_TRUE(ok.active_in_hierarchy()) << "the opening never shows the OK button";
  world_->queue_click(ok);
  world_->step();
  advance(1.0);
}

void ShippedLevel::advance(double seconds) { advance_scaled(*world_, seconds); }

std::size_t ShippedLevel::log_count(std::string_view text) const {
  std::size_t n = 0;
  // Counts lines, not occurrences: a line holding the text twice adds 1.
  for (const auto& line : world_->log().lines()) n += line.text.find(text) != std::string::npos ? 1 : 0;
  return n;
}

std::vector<std::string> ShippedLevel::problems() const {
  std::vector<std::string> out;
  for (const auto& line : world_->log().lines()) {
    for (const char* mark : {"MissingReference", " is none", "does not exist", "is not a", "ignored", "not started"}) {
      if (line.text.find(mark) != std::string::npos) {
        out.push_back(line.text);
        // One mark is enough, so a line matching several is listed once.
        break;
      }
    }
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace support
