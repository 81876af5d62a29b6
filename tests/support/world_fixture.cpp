/*
 * Owns a world built over a scratch folder and gives tests ways to feed it scenes and files, find
 * objects and read its log. Scenes come in either directly through open, which parses text and
 * hands over the result, or as files through write_scene. Both file writers first check that the
 * world still uses the scratch folder.
 */
#include "support/world_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "platform/builtin_components.h"
#include "runtime/scene_loader.h"

namespace support {

WorldFixture::WorldFixture(const std::function<void(runtime::WorldConfig&)>& configure)
    : content_dir_(scratch_.path()) {
  // write_scene opens its file with a plain ofstream, which does not create missing folders.
  std::filesystem::create_directories(content_dir_ / "scenes");
  platform::register_builtin_components();
  runtime::WorldConfig config;
  config.content_dir = content_dir_;
  if (configure) configure(config);
  world_ = std::make_unique<runtime::World>(std::move(config));
}

// The world goes first: it may still hold files of the folder open.
WorldFixture::~WorldFixture() { world_.reset(); }

void WorldFixture::open(std::string_view json, std::string_view label) {
  runtime::SceneLoadResult result = runtime::parse_scene(json, label, world_->content_dir());
  // Throwing before open_scene leaves the current scene in place when the text is refused.
  if (!result.ok()) throw std::runtime_error("scene refused:\n" + result.error_text());
  world_->open_scene(std::move(result.scene));
}

void WorldFixture::write_scene(std::string_view name, std::string_view json) {
  // Never write into a real content folder.
  if (world_->content_dir() != content_dir_) throw std::logic_error("write_scene needs the fixture's scratch folder");
  std::ofstream out(runtime::scene_file(content_dir_, name), std::ios::binary | std::ios::trunc);
  out << json;
  if (!out) throw std::runtime_error("cannot write scene '" + std::string(name) + "'");
}

void WorldFixture::write_content(const std::filesystem::path& relative, std::string_view text) {
  if (world_->content_dir() != content_dir_) throw std::logic_error("write_content needs the fixture's scratch folder");
  scratch_.write(relative, text);
}

platform::GameObject& WorldFixture::object(std::string_view path) const {
  platform::GameObject* found = world_->find(path);
  if (found == nullptr) throw std::runtime_error("no object at '" + std::string(path) + "'");
  return *found;
}

std::vector<std::string> WorldFixture::log_lines() const {
  std::vector<std::string> out;
  for (const auto& line : world_->log().lines()) out.push_back(line.text);
  return out;
}

std::size_t WorldFixture::log_count(std::string_view text) const {
  std::size_t n = 0;
  for (const auto& line : world_->log().lines()) {
    if (line.text.find(text) != std::string::npos) ++n;
  }
  return n;
}

void advance_scaled(runtime::World& world, double seconds) {
  // The small tolerance absorbs rounding in the summed frame times. From time 0, ten steps of 0.1
  // add up to 0.9999999999999999; against an exact end of 1.0 that would cost an eleventh step,
  // while 0.999999999 ends the loop after ten.
  const double end = world.clock().time() + seconds - 1e-9;
  while (world.clock().time() < end) {
    // Checked before each step, because a step may itself freeze the clock partway through the
    // wait.
    if (world.clock().time_scale() <= 0.0f) {
      ADD_FAILURE() << "time is frozen";
      return;
    }
    world.step();
  }
}

}  // namespace support
